#include "platform/motion/HeadphoneFrame.h"

#include <cmath>

namespace stelvane {

GravityVector gravityForAttitude(double pitch, double roll)
{
    // World down seen from the head after pitching about x, then rolling about y.
    return GravityVector{
        .x = std::cos(pitch) * std::sin(roll),
        .y = -std::sin(pitch),
        .z = -std::cos(pitch) * std::cos(roll),
    };
}

} // namespace stelvane
