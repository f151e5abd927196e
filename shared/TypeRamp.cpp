/*
 * Builds DejaVu Sans fonts from styles and design sizes. A style alone picks up its default
 * weight, a style with a weight picks up its size, and both end in the overload that takes a size,
 * which converts to Qt points. The named fonts keep one shared instance per function.
 */
#include "shared/TypeRamp.h"

namespace stelvane::TypeRamp {

namespace {

// Qt measures fonts in points of 1/72 inch and lays out device-independent pixels at 96 per
// inch, so a design point is three quarters of a Qt point.
constexpr qreal qtPointsPerDesignPoint = 72.0 / 96.0;

QFont::Weight faceWeight(FontWeight weight)
{
    // With no default label, a compiler that checks enum switches can point out a weight added
    // later but not placed here; until it is placed it draws as Normal.
    switch (weight) {
    case FontWeight::semibold:
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::light:
    case FontWeight::regular:
    case FontWeight::medium:
        break;
    }
    return QFont::Normal;
}

} // namespace

qreal designSize(TextStyle style)
{
    switch (style) {
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        break;
    }
    return 10;
}

FontWeight defaultWeight(TextStyle style)
{
    switch (style) {
    case TextStyle::headline:
        return FontWeight::bold;
    case TextStyle::caption2:
        return FontWeight::medium;
    default:
        return FontWeight::regular;
    }
}

QFont font(qreal designPoints, FontWeight weight)
{
    QFont result(QStringLiteral("DejaVu Sans"));
    result.setStyleHint(QFont::SansSerif);
    // Body at 13 becomes 9.75 Qt points, so the size has to go through the floating-point setter.
    result.setPointSizeF(designPoints * qtPointsPerDesignPoint);
    result.setWeight(faceWeight(weight));
    return result;
}

// Undoes the conversion in font(): 9.75 Qt points give 13 again. It needs a font sized in points,
// because Qt reports a point size of -1 for one sized in pixels.
qreal designSizeOf(const QFont& font)
{
    return font.pointSizeF() / qtPointsPerDesignPoint;
}

QFont font(TextStyle style, FontWeight weight)
{
    return font(designSize(style), weight);
}

QFont font(TextStyle style)
{
    return font(style, defaultWeight(style));
}

const QFont& heroSymbol()
{
    // Built at the first call, so no font is created during static initialisation.
    static const QFont hero = font(48, FontWeight::light);
    return hero;
}

const QFont& displayNumber()
{
    static const QFont display = font(40, FontWeight::bold);
    return display;
}

const QFont& largeNumber()
{
    static const QFont large = font(34, FontWeight::semibold);
    return large;
}

const QFont& mediumNumber()
{
    static const QFont medium = font(24, FontWeight::semibold);
    return medium;
}

const QFont& compactNumber()
{
    static const QFont compact = font(TextStyle::title2, FontWeight::semibold);
    return compact;
}

const QFont& sectionHeadline()
{
    static const QFont headline = font(TextStyle::headline);
    return headline;
}

} // namespace stelvane::TypeRamp
