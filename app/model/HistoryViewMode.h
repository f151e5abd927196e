#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// The last chosen presentation of the history screen; the settings default is list.
enum class HistoryViewMode { list, calendar };

template <>
struct EnumCases<HistoryViewMode> {
    static constexpr std::array values{
        std::pair{HistoryViewMode::list, u"list"},
        std::pair{HistoryViewMode::calendar, u"calendar"},
    };
};

} // namespace stelvane
