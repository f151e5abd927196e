#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/RawEnum.h"

namespace stelvane {

// The goal of one ISO week, rotating through the four cases week by week. Its raw values are
// integers: use toRawInteger() and fromRawInteger().
enum class WeeklyChallenge { balancedDays, resets, checkIns, uprightDays };

template <>
struct EnumCases<WeeklyChallenge> {
    static constexpr std::array values{
        std::pair{WeeklyChallenge::balancedDays, qint64{0}},
        std::pair{WeeklyChallenge::resets, qint64{1}},
        std::pair{WeeklyChallenge::checkIns, qint64{2}},
        std::pair{WeeklyChallenge::uprightDays, qint64{3}},
    };
};

// The challenge of the ISO week (Monday to Sunday in the calendar's zone, whatever its first
// weekday) holding `now`. The week of Monday 22 December 2025 is balancedDays and the cycle
// runs on both ways from there; balancedDays when `now` has no calendar day.
WeeklyChallenge currentWeeklyChallenge(Date now, const Calendar& calendar);

} // namespace stelvane
