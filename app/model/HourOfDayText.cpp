#include "app/model/HourOfDayText.h"

#include "app/foundation/LocaleFormat.h"

#include <algorithm>

namespace stelvane {

namespace {

// The hour alone, unless the locale writes it as a bare number ("HH" in en_GB): "at 19" reads
// as a count, so such a locale gets the hour with its minutes.
QStringView hourSkeleton(const LocaleFormat& format)
{
    const QString alone = format.pattern(u"j");
    const bool bare = !alone.isEmpty() && std::all_of(alone.begin(), alone.end(), [](QChar letter) {
        return letter == u'H' || letter == u'h' || letter == u'K' || letter == u'k';
    });
    return bare ? u"jmm" : u"j";
}

} // namespace

QString hourOfDayText(int hour, Date now, const Calendar& calendar)
{
    std::optional<Date> instant;
    if (const auto today = calendar.day(now); today && hour >= 0 && hour < 24) {
        instant = calendar.date(*today, QTime(hour, 0));
    }
    const LocaleFormat format(calendar.locale());
    return format.date(instant.value_or(now), hourSkeleton(format), calendar.timeZone());
}

} // namespace stelvane
