#pragma once

namespace stelvane {

// The thresholds of one posture detector. Thresholds in radians above the baseline, times in
// seconds on the sample clock, smoothingAlpha the newest input's weight (0 to 1).
struct DetectionConfig {
    double enterThreshold = 0.0;
    double exitThreshold = 0.0;
    double warningDelay = 0.0;
    double warningInterval = 0.0;
    double recoveryDebounce = 0.0;
    double smoothingAlpha = 0.0;

    friend bool operator==(const DetectionConfig&, const DetectionConfig&) = default;
};

} // namespace stelvane
