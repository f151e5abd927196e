#pragma once

#include <optional>

namespace stelvane {

// The score of any stretch of monitored time (a day, a week, a month, one session): 100 ×
// good ÷ monitored, in that order, rounded half away from zero and kept within 0...100. The
// order matters: good ÷ monitored × 100 lands just below some exact halves (2501.25 s of
// 4350 s gives 57.4999… instead of 57.5), so every score goes through here. Nothing
// monitored scores 100; nothing when the share is not a finite number.
std::optional<int> postureScore(double goodSeconds, double monitoredSeconds);

} // namespace stelvane
