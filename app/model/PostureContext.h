#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// Which calibration applies to the live head position.
enum class PostureContext { upright, reclined, uncalibrated };

template <>
struct EnumCases<PostureContext> {
    static constexpr std::array values{
        std::pair{PostureContext::upright, u"upright"},
        std::pair{PostureContext::reclined, u"reclined"},
        std::pair{PostureContext::uncalibrated, u"uncalibrated"},
    };
};

} // namespace stelvane
