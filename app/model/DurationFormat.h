#pragma once

#include <QString>

namespace stelvane {

// Durations in seconds as the screens show them. Values that are negative, not finite or
// too large to count in whole seconds show as zero.

// Whole hours and minutes ("1h 5m", "24h"), else whole minutes ("59m"), else whole seconds
// ("40s"), else "0m". Seconds are dropped, never rounded into the minutes.
QString formatDuration(double seconds);

// Days of a streak: "—" below one day, "1 day", "2 days".
QString streakDaysText(qint64 days);

// "m:ss" under an hour, "h:mm:ss" from an hour; hours are not limited to 24.
QString formatClock(double seconds);

} // namespace stelvane
