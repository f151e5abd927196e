#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"

#include <QUuid>

namespace stelvane {

// One calendar day as a midnight-to-midnight axis of 86,400 positions. Positions follow the
// wall clock, so on a day of 23 or 25 hours a reading sits where the clock showed it, not at
// the time elapsed since midnight; the closing midnight is position 86,400 whatever the day's
// length.
struct DayAxis {
    static constexpr double secondsPerDay = 86'400.0;

    Date start; // the day's first instant
    Date end; // the next day's first instant

    // The day holding `instant`. When the calendar cannot tell (an instant that is not a
    // finite, representable date) the axis starts at the instant itself, which holds nothing.
    static DayAxis containing(Date instant, const Calendar& calendar);

    // Seconds into the day: before the start, the (negative) distance to it; from the end on,
    // 86,400 plus the distance past it; in between, the wall-clock time capped at 86,400.
    // NaN for NaN.
    double secondsInto(Date instant, const Calendar& calendar) const;

    // Day charts list sessions by start, then by the upper-case text of their identifiers.
    static bool sessionPrecedes(Date startA, const QUuid& idA, Date startB, const QUuid& idB);
};

} // namespace stelvane
