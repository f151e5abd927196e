#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// The identifier of each window the app opens by name.
enum class WindowID { main, calibration, onboarding, summary };

template <>
struct EnumCases<WindowID> {
    static constexpr std::array values{
        std::pair{WindowID::main, u"main"},
        std::pair{WindowID::calibration, u"calibration"},
        std::pair{WindowID::onboarding, u"onboarding"},
        std::pair{WindowID::summary, u"summary"},
    };
};

} // namespace stelvane
