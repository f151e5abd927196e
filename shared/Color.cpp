/*
 * Picks one of a dynamic colour's two values for a scheme, and judges a palette's scheme by its
 * window colour.
 */
#include "shared/Color.h"

#include <algorithm>

namespace stelvane {

QColor DynamicColor::resolved(ColorScheme drawnIn) const
{
    // A fixed scheme wins over the one being drawn in.
    const ColorScheme scheme = m_fixedScheme.value_or(drawnIn);
    return Color::fromRgb(scheme == ColorScheme::dark ? m_dark : m_light);
}

QColor DynamicColor::resolved(const QPalette& palette) const
{
    return resolved(Color::schemeOf(palette));
}

namespace Color {

QColor fromRgb(quint32 value)
{
    return QColor(
        static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

ColorScheme schemeOf(const QPalette& palette)
{
    // HSL lightness: a 0x323232 window gives about 0.2 and is dark, 0xEFEFEF about 0.94 and is
    // light.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

} // namespace Color

} // namespace stelvane
