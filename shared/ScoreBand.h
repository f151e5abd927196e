#pragma once

#include "shared/Color.h"

#include <optional>

namespace stelvane {

// The three bands every score-coloured element uses (ring, calendar cells, day timeline,
// trend bars, the widget's headline), and no score at all.
enum class ScoreBand { absent, good, fair, low };

// 80 and up good, 55 to 79 fair, below 55 low.
ScoreBand scoreBand(std::optional<int> score);
// Rounded half away from zero first; a value that is not finite or does not fit an int is low.
ScoreBand scoreBandOfValue(std::optional<double> score);

// Absent: the secondary label; good green, fair blue, low the caution amber.
DynamicColor scoreBandColor(ScoreBand band);

} // namespace stelvane
