#include "app/model/WeeklyChallenge.h"

#include "app/model/DaySet.h"

#include <QDate>

namespace stelvane {

WeeklyChallenge currentWeeklyChallenge(Date now, const Calendar& calendar)
{
    const auto today = calendar.dayOrdinal(now);
    if (!today) {
        return WeeklyChallenge::balancedDays;
    }
    // Counted in days rather than instants, so a week start whose midnight a transition skips
    // still lies a whole number of weeks from the anchor.
    const qint64 anchor = QDate(2025, 12, 22).toJulianDay();
    const qint64 weeks = (isoWeekMonday(*today) - anchor) / 7;
    const qint64 cases = EnumCases<WeeklyChallenge>::values.size();
    return *fromRawInteger<WeeklyChallenge>(((weeks % cases) + cases) % cases);
}

} // namespace stelvane
