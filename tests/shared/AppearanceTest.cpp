/*
 * Checks how colours resolve for light and dark, which scheme is in force, which fonts the text
 * styles give, and whether the palettes are readable. The palette helpers set just the window
 * colour, which is enough for a palette to count as light or dark. The long provider test is one
 * sequence on a single object: every step starts from the choice, desktop preference and palette
 * left by the step before, so its signal counts depend on the order. The font checks ask what the
 * system really matched, so they need the expected font to be available.
 */
#include "shared/AppearanceProvider.h"
#include "shared/ColorSchemeSource.h"
#include "shared/SchemePalette.h"
#include "shared/TypeRamp.h"
#include "tests/support/FakeDesktopScheme.h"

#include <QFontInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

using test::FakeDesktop;

QPalette paletteWithWindow(const QColor& window)
{
    // Roles other than Window keep their defaults, so the scheme read from this palette rests on
    // the window colour.
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

QPalette lightPalette()
{
    return paletteWithWindow(QColor(0xEF, 0xEF, 0xEF));
}

QPalette darkPalette()
{
    return paletteWithWindow(QColor(0x2A, 0x2A, 0x2A));
}

} // namespace

TEST(Color, DynamicColorsResolvePerSchemeUnlessOneIsFixed)
{
    const DynamicColor teal = Color::dynamic(0x007C7A, 0x3CCBC0);
    // 0x3CCBC0 split into bytes is 60, 203, 192, and 0x007C7A is 0, 124, 122.
    EXPECT_EQ(teal.resolved(ColorScheme::dark), QColor(60, 203, 192));
    EXPECT_EQ(teal.resolved(ColorScheme::light), QColor(0, 124, 122));
    EXPECT_EQ(teal.resolved(darkPalette()), QColor(60, 203, 192));
    EXPECT_EQ(teal.resolved(lightPalette()), QColor(0, 124, 122));
    EXPECT_EQ(Color::accentTeal, teal);

    // The third argument fixes the scheme, so the one asked for is ignored: asking for light still
    // gives the dark value.
    const DynamicColor fixedDark = Color::dynamic(0x007C7A, 0x3CCBC0, ColorScheme::dark);
    EXPECT_EQ(fixedDark.resolved(ColorScheme::light), QColor(60, 203, 192));
    EXPECT_EQ(Color::dynamic(0x007C7A, 0x3CCBC0, ColorScheme::light).resolved(ColorScheme::dark), QColor(0, 124, 122));

    // Bits above the 24 colour bits are ignored.
    EXPECT_EQ(Color::dynamic(0xFF00'7C7A, 0xAB3C'CBC0), teal);
    // Of 0x12345678 the top byte 0x12 is dropped, and the result is opaque, since qRgb() sets full
    // alpha.
    EXPECT_EQ(Color::fromRgb(0x12'345678).rgba(), qRgb(0x34, 0x56, 0x78));
}

TEST(AppearanceProvider, ChosenSchemeThenDesktopThenPaletteLightness)
{
    FakeDesktop desktop;
    AppearanceProvider provider(&desktop, darkPalette());
    QSignalSpy changes(&provider, &AppearanceProvider::effectiveSchemeChanged);
    QSignalSpy desktopChanges(&provider, &AppearanceProvider::desktopSchemeChanged);
    // No desktop preference: the platform palette decides.
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::dark);
    EXPECT_EQ(provider.desktopScheme(), ColorScheme::dark);

    // The palette is still dark here, so turning light shows that a desktop preference outranks
    // it.
    desktop.set(ColorScheme::light);
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::light);
    EXPECT_EQ(provider.resolve(Color::accentTeal), QColor(0, 124, 122));

    // The app's choice leaves the desktop's own scheme as it is.
    provider.setChosenScheme(ColorScheme::dark);
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::dark);
    EXPECT_EQ(provider.desktopScheme(), ColorScheme::light);
    // Repeats the preference already set, so neither spy may count it.
    desktop.set(ColorScheme::light);
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::dark);

    // Following the system again picks the desktop's preference up.
    provider.setChosenScheme(std::nullopt);
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::light);
    // The light palette goes in before the preference is removed, so the fallback lands on light
    // again. The other way round, the scheme would turn dark and back to light, adding two signals
    // to the count below.
    provider.setPlatformPalette(lightPalette());
    desktop.set(std::nullopt);
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::light);

    // Only real changes were announced: light, dark, light; the desktop's only once, to light.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.at(2).at(0).value<ColorScheme>(), ColorScheme::light);
    ASSERT_EQ(desktopChanges.size(), 1);
    EXPECT_EQ(desktopChanges.at(0).at(0).value<ColorScheme>(), ColorScheme::light);

    // A chosen scheme does not hide the desktop turning dark.
    provider.setChosenScheme(ColorScheme::light);
    // The user's choice holds the effective scheme at light, so only the desktop's signal is sent:
    // its count goes to 2 while the other stays at 3.
    desktop.set(ColorScheme::dark);
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::light);
    EXPECT_EQ(provider.desktopScheme(), ColorScheme::dark);
    EXPECT_EQ(desktopChanges.size(), 2);
    EXPECT_EQ(changes.size(), 3);
}

TEST(AppearanceProvider, WorksWithoutADesktopSource)
{
    // A null source acts like a desktop without a preference: the palette decides, and replacing
    // it changes the scheme at once.
    AppearanceProvider provider(nullptr, lightPalette());
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::light);
    provider.setPlatformPalette(darkPalette());
    EXPECT_EQ(provider.effectiveScheme(), ColorScheme::dark);
}

TEST(TypeRamp, TextStylesAreDesignPointsInTheTwoFaces)
{
    struct Row {
        const char* name;
        QFont font;
        int pixels;
        const char* face;
    };
    // There are just two faces, so weights fold into them: light and medium give Book, while
    // semibold gives Bold.
    const Row rows[] = {
        {"title", TypeRamp::font(TextStyle::title), 22, "Book"},
        {"title-2", TypeRamp::font(TextStyle::title2), 17, "Book"},
        {"title-3", TypeRamp::font(TextStyle::title3), 15, "Book"},
        {"headline", TypeRamp::font(TextStyle::headline), 13, "Bold"},
        {"body", TypeRamp::font(TextStyle::body), 13, "Book"},
        {"callout", TypeRamp::font(TextStyle::callout), 12, "Book"},
        {"subheadline", TypeRamp::font(TextStyle::subheadline), 11, "Book"},
        {"footnote", TypeRamp::font(TextStyle::footnote), 10, "Book"},
        {"caption", TypeRamp::font(TextStyle::caption), 10, "Book"},
        {"caption-2 medium", TypeRamp::font(TextStyle::caption2), 10, "Book"},
        {"caption semibold", TypeRamp::font(TextStyle::caption, FontWeight::semibold), 10, "Bold"},
        {"body light", TypeRamp::font(TextStyle::body, FontWeight::light), 13, "Book"},
        {"hero symbol", TypeRamp::heroSymbol(), 48, "Book"},
        {"display number", TypeRamp::displayNumber(), 40, "Bold"},
        {"large number", TypeRamp::largeNumber(), 34, "Bold"},
        {"medium number", TypeRamp::mediumNumber(), 24, "Bold"},
        {"compact number", TypeRamp::compactNumber(), 17, "Bold"},
        {"section headline", TypeRamp::sectionHeadline(), 13, "Bold"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // QFontInfo describes the font the system matched, not the one requested, so a fallback
        // font would show up here.
        const QFontInfo info(row.font);
        EXPECT_EQ(info.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(info.styleName(), QLatin1String(row.face));
        EXPECT_EQ(info.pixelSize(), row.pixels);
    }
}

TEST(TypeRamp, FractionalSizesStayFractional)
{
    // A 120-point ring's digits are 0.26 of its diameter. Qt 6.4 draws glyphs at whole pixel
    // sizes, but the font keeps the size it was asked for.
    EXPECT_DOUBLE_EQ(TypeRamp::designSizeOf(TypeRamp::font(120 * 0.26, FontWeight::semibold)), 31.2);
    EXPECT_DOUBLE_EQ(TypeRamp::designSizeOf(TypeRamp::font(TextStyle::title2)), 17);
}

TEST(SchemePalette, EachSchemeReadsAsItselfWithReadableText)
{
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        const QPalette palette = schemePalette(scheme);
        EXPECT_EQ(Color::schemeOf(palette), scheme);
        for (const auto& [text, back] : {std::pair{QPalette::WindowText, QPalette::Window},
                 std::pair{QPalette::Text, QPalette::Base}, std::pair{QPalette::ButtonText, QPalette::Button}}) {
            // lightnessF() runs from 0 to 1, and the absolute difference serves both dark text on
            // light and light on dark. A background at 0.9, for example, needs text below 0.3.
            const double contrast = std::abs(palette.color(text).lightnessF() - palette.color(back).lightnessF());
            EXPECT_GT(contrast, 0.6) << "role " << text;
        }
        // Disabled text must differ from active text, or a switched-off control would look usable.
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Active, QPalette::Text));
    }
}
