#pragma once

#include "app/foundation/RawEnum.h"

#include <QtGlobal>

#include <optional>

namespace stelvane {

// How long the head may stay down before the first nudge; the settings default is
// fiveSeconds. Its raw values are the delay in whole seconds, so allCases() applies but the
// string conversions of RawEnum.h do not: use seconds() and warningDelayFromSeconds().
enum class WarningDelay { twoSeconds, fiveSeconds, tenSeconds, thirtySeconds };

template <>
struct EnumCases<WarningDelay> {
    static constexpr std::array values{
        std::pair{WarningDelay::twoSeconds, qint64{2}},
        std::pair{WarningDelay::fiveSeconds, qint64{5}},
        std::pair{WarningDelay::tenSeconds, qint64{10}},
        std::pair{WarningDelay::thirtySeconds, qint64{30}},
    };
};

constexpr qint64 seconds(WarningDelay delay)
{
    return toRawInteger(delay);
}

// Nothing for any value other than 2, 5, 10 and 30.
constexpr std::optional<WarningDelay> warningDelayFromSeconds(qint64 raw)
{
    return fromRawInteger<WarningDelay>(raw);
}

} // namespace stelvane
