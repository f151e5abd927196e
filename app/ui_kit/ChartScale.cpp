#include "app/ui_kit/ChartScale.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

// More steps than any axis could show means the range and the step disagree badly (a huge
// range with a tiny target, rounding at the edge of the double range): keep the plain ends.
constexpr double mostSteps = 1000;

ChartScale plainScale(double low, double high)
{
    ChartScale scale{.domain = {low, high}, .ticks = {low}, .decimals = 0};
    if (low < 0 && high > 0) {
        scale.ticks.push_back(0);
    }
    if (high != low) {
        scale.ticks.push_back(high);
    }
    return scale;
}

} // namespace

double ChartScale::position(double value, double length) const
{
    // Halves keep the differences finite for ends near the limits of a double.
    const double span = domain.upper / 2 - domain.lower / 2;
    if (!(span > 0)) {
        return length / 2;
    }
    return (value / 2 - domain.lower / 2) / span * length;
}

ChartScale niceChartScale(double low, double high, int targetTicks)
{
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return niceChartScale(0, 1, targetTicks);
    }
    if (low > high) {
        std::swap(low, high);
    }
    if (low == high) {
        const double pad = std::max(1.0, std::abs(low) / 2);
        low -= pad;
        high += pad;
    }
    const double span = high - low;
    const double raw = span / std::max(targetTicks, 1);
    if (!std::isfinite(span) || !(raw > 0)) {
        return plainScale(low, high);
    }
    const double exponent = std::floor(std::log10(raw));
    const double magnitude = std::pow(10.0, exponent);
    const double fraction = raw / magnitude;
    // A power of ten is not exact in binary: allow for a hair over a whole multiple.
    constexpr double slack = 1 + 1e-9;
    const double multiple = fraction <= slack ? 1 : fraction <= 2 * slack ? 2 : fraction <= 5 * slack ? 5 : 10;
    const double step = multiple * magnitude;
    const double first = std::floor(low / step);
    const double last = std::ceil(high / step);
    if (!std::isfinite(step) || !(step > 0) || !(last - first <= mostSteps) || !std::isfinite(first * step)
        || !std::isfinite(last * step)) {
        return plainScale(low, high);
    }
    ChartScale scale;
    scale.domain = {first * step, last * step};
    // A step of 10^n (or 2 or 5 of them) needs -n places once n is negative.
    const double places = multiple == 10 ? -(exponent + 1) : -exponent;
    scale.decimals = static_cast<int>(std::clamp(places, 0.0, 17.0));
    for (double k = first; k <= last; ++k) {
        const double tick = k * step;
        scale.ticks.push_back(tick == 0 ? 0.0 : tick); // no negative zero
    }
    return scale;
}

QString chartTickText(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return {};
    }
    QString text = std::abs(value) >= 1e15 ? QString::number(value, 'g', 6)
                                           : QString::number(value, 'f', std::clamp(decimals, 0, 17));
    // A value that rounds to zero reads as zero, whatever its sign.
    if (text.startsWith(u'-') && text.count(u'0') + text.count(u'.') == text.size() - 1) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace stelvane
