#pragma once

#include <cmath>

namespace stelvane {

// One head-motion reading. Angles in radians (pitch positive when the head tilts down),
// gravity in g along the headphones' axes, timestamp in seconds on the motion source's
// monotonic clock (only differences matter).
struct PitchSample {
    double pitch = 0.0;
    double yaw = 0.0;
    double roll = 0.0;
    double gravityX = 0.0;
    double gravityY = 0.0;
    double gravityZ = 0.0;
    double timestamp = 0.0;

    // Pitch and gravity finite; yaw, roll and timestamp are not examined.
    bool isValid() const
    {
        return std::isfinite(pitch) && std::isfinite(gravityX) && std::isfinite(gravityY) && std::isfinite(gravityZ);
    }

    friend bool operator==(const PitchSample&, const PitchSample&) = default;
};

} // namespace stelvane
