#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// What the trend chart plots per day: the posture score, the estimated added neck load or the
// monitored time. The raw value is also the metric's title and the chart's value label.
enum class TrendMetric { posture, load, time };

template <>
struct EnumCases<TrendMetric> {
    static constexpr std::array values{
        std::pair{TrendMetric::posture, u"Posture"},
        std::pair{TrendMetric::load, u"Est. neck load"},
        std::pair{TrendMetric::time, u"Time"},
    };
};

} // namespace stelvane
