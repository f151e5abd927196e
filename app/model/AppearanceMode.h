#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// Light, dark or the desktop's own appearance; the settings default is system.
enum class AppearanceMode { system, light, dark };

template <>
struct EnumCases<AppearanceMode> {
    static constexpr std::array values{
        std::pair{AppearanceMode::system, u"system"},
        std::pair{AppearanceMode::light, u"light"},
        std::pair{AppearanceMode::dark, u"dark"},
    };
};

} // namespace stelvane
