#pragma once

#include "app/foundation/RawEnum.h"

#include <array>
#include <utility>

namespace stelvane {

// Whether head motion can flow now.
enum class MotionAvailability {
    available, // a headset is connected and motion flows or can flow
    noDevice, // motion is possible here, but no headset has announced itself
    unsupported, // this machine has no head-motion source
    permissionDenied, // motion access was refused
};

template <>
struct EnumCases<MotionAvailability> {
    static constexpr std::array values{
        std::pair{MotionAvailability::available, u"available"},
        std::pair{MotionAvailability::noDevice, u"noDevice"},
        std::pair{MotionAvailability::unsupported, u"unsupported"},
        std::pair{MotionAvailability::permissionDenied, u"permissionDenied"},
    };
};

} // namespace stelvane
