#pragma once

#include <QColor>
#include <QPalette>

#include <optional>

namespace stelvane {

enum class ColorScheme { light, dark };

// A pair of 0xRRGGBB sRGB values, one per colour scheme, resolved when it is drawn. With a
// fixed scheme it always resolves to that scheme's value. Bits above 23 are ignored.
class DynamicColor {
public:
    constexpr DynamicColor(quint32 light, quint32 dark, std::optional<ColorScheme> fixedScheme = std::nullopt)
        : m_light(light & 0xFF'FFFF)
        , m_dark(dark & 0xFF'FFFF)
        , m_fixedScheme(fixedScheme)
    {
    }

    constexpr quint32 light() const { return m_light; }
    constexpr quint32 dark() const { return m_dark; }
    constexpr std::optional<ColorScheme> fixedScheme() const { return m_fixedScheme; }

    QColor resolved(ColorScheme drawnIn) const;
    // Resolved for the scheme a palette shows (see Color::schemeOf).
    QColor resolved(const QPalette& palette) const;

    friend constexpr bool operator==(const DynamicColor&, const DynamicColor&) = default;

private:
    quint32 m_light = 0;
    quint32 m_dark = 0;
    std::optional<ColorScheme> m_fixedScheme;
};

// The shared palette: every colour adapts to light and dark appearance.
namespace Color {

// An opaque sRGB colour from 0xRRGGBB; the top byte is ignored.
QColor fromRgb(quint32 value);

// Follows the scheme it is drawn in, or always `scheme` when one is given.
constexpr DynamicColor dynamic(quint32 light, quint32 dark, std::optional<ColorScheme> scheme = std::nullopt)
{
    return DynamicColor(light, dark, scheme);
}

// The colour at this opacity (0 to 1, clamped), whatever alpha it had.
QColor withOpacity(QColor color, qreal opacity);

// Dark when the palette's window colour is darker than mid-grey.
ColorScheme schemeOf(const QPalette& palette);

// The named colours: one shared object each, following the scheme they are drawn in.
inline constexpr DynamicColor accentTeal{0x007C7A, 0x3CCBC0}; // accent; a live session's status
inline constexpr DynamicColor onAccent{0xFFFFFF, 0x0B1F1E}; // text and symbols on an accent fill
inline constexpr DynamicColor loadIndigo{0x5552C9, 0x9C9AF5}; // neck-load figures
inline constexpr DynamicColor streakAmber{0x9A6B00, 0xF2C94C}; // streak figures
inline constexpr DynamicColor goodGreen{0x278553, 0x5CCB8A}; // positive states
inline constexpr DynamicColor cautionOrange{0xB5610F, 0xF0A04B}; // caution states
inline constexpr DynamicColor scoreBlue{0x2A7AB0, 0x6CB8E6}; // the middle score band
inline constexpr DynamicColor destructiveRed{0xC0322B, 0xFF6F61}; // buttons that throw data away

// Semantic colours over the scheme palettes (window 0xEFEFEF light, 0x323232 dark). Labels
// step down from the palette's text colour; "secondary style" is the secondary label.
inline constexpr DynamicColor primaryLabel{0x000000, 0xF0F0F0};
inline constexpr DynamicColor secondaryLabel{0x666666, 0xA6A6A6};
inline constexpr DynamicColor tertiaryLabel{0x8C8C8C, 0x808080};
inline constexpr DynamicColor quaternaryLabel{0xB4B4B4, 0x5E5E5E};
inline constexpr DynamicColor separator{0xCBCBCB, 0x4A4A4A};
inline constexpr DynamicColor windowBackground{0xEFEFEF, 0x323232};
// The fallback glass material: a step off the window colour, drawn slightly translucent.
inline constexpr DynamicColor materialBackground{0xF8F8F8, 0x3B3B3B};
inline constexpr DynamicColor tertiaryFill{0xE2E2E2, 0x464646};

} // namespace Color

} // namespace stelvane
