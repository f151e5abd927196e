/*
 * Turns good and monitored seconds into a whole percentage, settling the no-time and not-finite
 * cases before rounding.
 */
#include "app/model/PostureScore.h"

#include "app/foundation/Rounding.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

std::optional<int> postureScore(double goodSeconds, double monitoredSeconds)
{
    // Also true for a NaN total.
    if (!(monitoredSeconds > 0.0)) {
        return 100;
    }
    const double percent = 100.0 * goodSeconds / monitoredSeconds;
    if (!std::isfinite(percent)) {
        return std::nullopt;
    }
    // Good time above the total is capped: 130 of 100 seconds gives 130 percent and scores 100.
    return roundedInteger<int>(std::clamp(percent, 0.0, 100.0));
}

} // namespace stelvane
