/*
 * Places instants on a day's axis and fixes the order in which sessions are laid out on it. The
 * calendar supplies the day's bounds first; positions are then read against those bounds.
 */
#include "app/model/DayAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stelvane {

DayAxis DayAxis::containing(Date instant, const Calendar& calendar)
{
    const auto day = calendar.day(instant);
    const auto start = day ? calendar.startOfDay(*day) : std::nullopt;
    if (!start) {
        return DayAxis{instant, instant.addingSeconds(secondsPerDay)};
    }
    // Stepping by calendar day finds the true next midnight on a 23 or 25 hour day; the fixed
    // length is only a fallback.
    const auto end = calendar.startOfDay(day->addDays(1));
    return DayAxis{*start, end ? *end : start->addingSeconds(secondsPerDay)};
}

double DayAxis::secondsInto(Date instant, const Calendar& calendar) const
{
    if (std::isnan(instant.secondsSinceReference)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Outside the day the clock reading would hide which day it belongs to: 60 s before the start
    // must give -60, not 86,340.
    if (instant <= start) {
        return instant.secondsSince(start);
    }
    if (instant >= end) {
        return instant.secondsSince(end) + secondsPerDay;
    }
    const auto clock = calendar.components(instant);
    if (!clock) {
        return 0.0;
    }
    const double seconds = clock->hour * 3600.0 + clock->minute * 60.0 + clock->second + clock->nanosecond / 1e9;
    return std::min(seconds, secondsPerDay);
}

bool DayAxis::sessionPrecedes(Date startA, const QUuid& idA, Date startB, const QUuid& idB)
{
    if (startA != startB) {
        return startA < startB;
    }
    return idA.toString(QUuid::WithoutBraces).toUpper() < idB.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace stelvane
