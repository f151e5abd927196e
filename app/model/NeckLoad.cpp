/*
 * Converts a head tilt in radians to a neck load by linear interpolation over a fixed table in
 * degrees. Tilts at or beyond either end take that end's load, so the search loop sees only angles
 * strictly inside the table.
 */
#include "app/model/NeckLoad.h"

#include <array>
#include <numbers>

namespace stelvane {
namespace {
struct CurvePoint {
    double degrees;
    double kilograms;
};

// Degrees must rise from entry to entry, since the lookup stops at the first point at or above the
// angle.
constexpr std::array<CurvePoint, 5> curve{{
    {0.0, neutralNeckLoadKg},
    {15.0, 12.2},
    {30.0, 18.1},
    {45.0, 22.2},
    {60.0, 27.2},
}};
} // namespace

double estimatedNeckLoadKg(double pitch)
{
    // Written as a positive test so that NaN counts as level too.
    const double p = pitch >= 0.0 ? pitch : 0.0;
    const double degrees = p * 180.0 / std::numbers::pi;
    if (degrees <= curve.front().degrees) {
        return curve.front().kilograms;
    }
    if (degrees >= curve.back().degrees) {
        return curve.back().kilograms;
    }
    // At 20 degrees that point is 30, so fraction is (20 - 15) / 15 = 1/3 and the load 12.2 + 5.9
    // / 3, about 14.2 kg.
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const CurvePoint& upper = curve[i];
        if (upper.degrees >= degrees) {
            const CurvePoint& lower = curve[i - 1];
            const double span = upper.degrees - lower.degrees;
            const double fraction = span > 0.0 ? (degrees - lower.degrees) / span : 0.0;
            return lower.kilograms + (upper.kilograms - lower.kilograms) * fraction;
        }
    }
    return curve.back().kilograms;
}

} // namespace stelvane
