#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// The four actions other programs can run in the app without bringing it forward. The raw value
// is the word `stelvane --intent` takes.
enum class ShortcutIntent { startMonitoring, stopMonitoring, takeBreak, todayScore };

template <>
struct EnumCases<ShortcutIntent> {
    static constexpr std::array values{
        std::pair{ShortcutIntent::startMonitoring, u"start"},
        std::pair{ShortcutIntent::stopMonitoring, u"stop"},
        std::pair{ShortcutIntent::takeBreak, u"break"},
        std::pair{ShortcutIntent::todayScore, u"score"},
    };
};

} // namespace stelvane
