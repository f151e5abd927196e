#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "tests/support/TestCalendar.h"

#include <QDateTime>
#include <QTimeZone>

namespace stelvane::test {

// The instant at which the wall clock of `zone` shows the given time.
inline Date wallClock(const char* zone, int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(zone)));
}

} // namespace stelvane::test
