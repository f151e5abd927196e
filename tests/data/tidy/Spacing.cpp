// Declares a file-local name that OtherSpacing.cpp declares too.
namespace {
constexpr int spacing = 4;
}

int spacingTwice()
{
    return spacing * 2 + static_cast<int>(sizeof(FIXTURE_FOLDER));
}
