// Declares a file-local name that Spacing.cpp declares too; its folder is defined otherwise.
namespace {
constexpr int spacing = 8;
}

int otherSpacing()
{
    static_assert(sizeof(FIXTURE_FOLDER) == sizeof("other"));
    return spacing;
}
