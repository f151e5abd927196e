#include "shared/TypeRamp.h"

namespace stelvane::TypeRamp {

namespace {

QFont rampFont(int pointSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans"), pointSize, weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

const QFont& heroSymbol()
{
    static const QFont font = rampFont(48, QFont::Light);
    return font;
}

const QFont& displayNumber()
{
    static const QFont font = rampFont(40, QFont::Bold);
    return font;
}

const QFont& largeNumber()
{
    static const QFont font = rampFont(34, QFont::DemiBold);
    return font;
}

const QFont& mediumNumber()
{
    static const QFont font = rampFont(24, QFont::DemiBold);
    return font;
}

const QFont& compactNumber()
{
    static const QFont font = rampFont(17, QFont::DemiBold);
    return font;
}

const QFont& sectionHeadline()
{
    static const QFont font = rampFont(13, QFont::Bold);
    return font;
}

} // namespace stelvane::TypeRamp
