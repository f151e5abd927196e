#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// How strict detection is; the settings default is balanced.
enum class SensitivityLevel { relaxed, balanced, strict };

template <>
struct EnumCases<SensitivityLevel> {
    static constexpr std::array values{
        std::pair{SensitivityLevel::relaxed, u"relaxed"},
        std::pair{SensitivityLevel::balanced, u"balanced"},
        std::pair{SensitivityLevel::strict, u"strict"},
    };
};

} // namespace stelvane
