#pragma once

#include <QString>

#include <vector>

namespace stelvane {

// A closed range of values on a chart axis, lower at most upper.
struct ChartRange {
    double lower = 0;
    double upper = 1;

    friend bool operator==(const ChartRange&, const ChartRange&) = default;
};

// A numeric axis: the values it spans and the values it marks.
struct ChartScale {
    ChartRange domain;
    std::vector<double> ticks; // ascending, inside the domain
    int decimals = 0; // what the tick step needs ("0.5" needs 1)

    // Where `value` lies along a length: 0 at the lower end, `length` at the upper end. Never
    // NaN for a finite value in a domain of finite, distinct ends.
    double position(double value, double length) const;

    friend bool operator==(const ChartScale&, const ChartScale&) = default;
};

// A scale of round steps (1, 2 or 5 times a power of ten, about `targetTicks` of them) that
// covers `low` to `high`, its domain widened to whole steps. A range of no width widens by 1
// either side (by half its magnitude when that is larger); ends that are not finite give 0 to
// 1. A range too wide for a double's steps keeps its ends and marks them.
ChartScale niceChartScale(double low, double high, int targetTicks);

// A tick value as the axis writes it: `decimals` places, a plain "-" for negatives, never
// "-0"; very large values in exponent form. The same in every locale.
QString chartTickText(double value, int decimals);

} // namespace stelvane
