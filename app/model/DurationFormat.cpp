/*
 * Turns numbers into the short texts for durations, clocks and streaks. Both duration formats
 * first reduce their input to a whole, non-negative count of seconds and then split it by integer
 * division.
 */
#include "app/model/DurationFormat.h"

#include "app/foundation/Rounding.h"

#include <algorithm>

namespace stelvane {

namespace {

// A value with no whole-number form becomes 0 and negatives are raised to 0, so the divisions and
// remainders in the callers never see a negative.
qint64 wholeSeconds(double seconds)
{
    return std::max<qint64>(roundedInteger<qint64>(seconds).value_or(0), 0);
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatDuration(double seconds)
{
    // 3,900 s gives "1h 5m"; 3,659 s has no full minute past the hour and gives "1h".
    const qint64 n = wholeSeconds(seconds);
    const qint64 hours = n / 3600;
    const qint64 minutes = n % 3600 / 60;
    if (n >= 3600) {
        return minutes > 0 ? QStringLiteral("%1h %2m").arg(hours).arg(minutes) : QStringLiteral("%1h").arg(hours);
    }
    if (n >= 60) {
        return QStringLiteral("%1m").arg(minutes);
    }
    if (n > 0) {
        return QStringLiteral("%1s").arg(n);
    }
    return QStringLiteral("0m");
}

QString formatClock(double seconds)
{
    // 65 s gives "1:05" and 3,725 s gives "1:02:05": minutes are padded only behind an hour.
    const qint64 n = wholeSeconds(seconds);
    const QString secondsField = QLatin1Char(':') + twoDigits(n % 60);
    if (n < 3600) {
        return QString::number(n / 60) + secondsField;
    }
    return QString::number(n / 3600) + QLatin1Char(':') + twoDigits(n % 3600 / 60) + secondsField;
}

QString streakDaysText(qint64 days)
{
    if (days < 1) {
        return QStringLiteral("\u2014");
    }
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

} // namespace stelvane
