#include "app/model/HourOfDayText.h"

#include "app/foundation/LocaleFormat.h"

namespace stelvane {

QString hourOfDayText(int hour, Date now, const Calendar& calendar)
{
    std::optional<Date> instant;
    if (const auto today = calendar.day(now); today && hour >= 0 && hour < 24) {
        instant = calendar.date(*today, QTime(hour, 0));
    }
    return LocaleFormat(calendar.locale()).date(instant.value_or(now), u"j", calendar.timeZone());
}

} // namespace stelvane
