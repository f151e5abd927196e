/*
 * Picks the next reminder time by trying this evening first and falling through to tomorrow when
 * today already counts or the hour has passed.
 */
#include "app/model/StreakStatus.h"

namespace stelvane {

namespace {
constexpr int reminderHour = 19;
}

std::optional<Date> StreakStatus::reminderDate(Date now, const Calendar& calendar) const
{
    if (info.current < 1) {
        return std::nullopt;
    }
    const auto today = calendar.day(now);
    if (!today) {
        return std::nullopt;
    }
    if (isAtRisk) {
        const auto tonight = calendar.date(*today, QTime(reminderHour, 0));
        // At exactly 19:00 this evening no longer counts as ahead.
        if (tonight && *tonight > now) {
            return tonight;
        }
        if (info.usedGraceDay) {
            // Missing today ends the streak anyway.
            return std::nullopt;
        }
    }
    return calendar.date(today->addDays(1), QTime(reminderHour, 0));
}

} // namespace stelvane
