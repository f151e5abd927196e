#pragma once

#include <cmath>
#include <numbers>

namespace stelvane {

// Degrees to radians as degrees × π ÷ 180, in that order: multiplying by a rounded π/180
// instead can land one unit in the last place away (6° gives 0.10471975511965978 rather than
// 0.10471975511965977), which moves a judgement made exactly at a threshold.
constexpr double radiansFromDegrees(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Radians to degrees as radians × 180 ÷ π, in that order. Only where the product would
// overflow (radians beyond about 1e306) is π divided out first, so the result stays finite.
inline double degreesFromRadians(double radians)
{
    const double scaled = radians * 180.0;
    return std::isfinite(scaled) ? scaled / std::numbers::pi : radians / std::numbers::pi * 180.0;
}

} // namespace stelvane
