/*
 * Measures contrast between colours and shifts a text colour until it can be read. Channels are
 * linearised and weighted into a luminance, two luminances make a ratio, and legibleOn() searches
 * for a mix whose lowest ratio over the backgrounds is high enough. Translucent colours need
 * composited() first, because the ratio ignores alpha.
 */
#include "shared/Contrast.h"

#include <algorithm>
#include <cmath>

namespace stelvane::Contrast {

namespace {

qreal linear(float channel)
{
    const qreal value = channel;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

QColor mixed(const QColor& from, const QColor& to, qreal share)
{
    // Rounding to whole channel values means the ratio is tested on the same 8-bit colour that is
    // returned.
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

qreal worstRatio(const QColor& text, std::span<const QColor> backgrounds)
{
    // 21 is the highest ratio there is, so the first background can only lower it or leave it.
    qreal worst = 21;
    for (const QColor& background : backgrounds) {
        worst = std::min(worst, ratio(text, background));
    }
    return worst;
}

} // namespace

qreal relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

qreal ratio(const QColor& first, const QColor& second)
{
    const qreal a = relativeLuminance(first);
    const qreal b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor composited(const QColor& top, const QColor& bottom)
{
    const QColor over = top.toRgb();
    const QColor under = bottom.toRgb();
    const qreal alpha = over.alphaF();
    // Blends the encoded channels, not linear light: black at alpha 0.5 over white gives 0.5 in
    // each channel.
    const auto channel = [alpha](float a, float b) { return static_cast<float>(a * alpha + b * (1 - alpha)); };
    return QColor::fromRgbF(channel(over.redF(), under.redF()), channel(over.greenF(), under.greenF()),
        channel(over.blueF(), under.blueF()));
}

QColor legibleOn(const QColor& text, std::span<const QColor> backgrounds, qreal minimum)
{
    const QColor opaque = text.toRgb();
    if (backgrounds.empty() || worstRatio(opaque, backgrounds) >= minimum) {
        return opaque;
    }
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor towards = worstRatio(black, backgrounds) >= worstRatio(white, backgrounds) ? black : white;
    // Moving towards the extreme only ever raises the contrast, so the least step is found by
    // halving; the search runs over whole 8-bit colours, so the answer holds as drawn.
    qreal low = 0;
    qreal high = 1;
    // Twelve halvings narrow the share to 1/4096, finer than one step of an 8-bit channel.
    for (int step = 0; step < 12; ++step) {
        const qreal middle = (low + high) / 2;
        (worstRatio(mixed(opaque, towards, middle), backgrounds) >= minimum ? high : low) = middle;
    }
    // high is the last share that passed, or still 1 when none did, which gives pure black or
    // white.
    return mixed(opaque, towards, high);
}

} // namespace stelvane::Contrast
