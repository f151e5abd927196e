#pragma once

#include "app/foundation/Calendar.h"

#include <QString>

namespace stelvane {

// A whole hour as the calendar's locale writes an hour alone ("5\u202FAM" in en_US, "05 Uhr"
// in de_DE), or with its minutes where the hour alone is a bare number ("19:00" in en_GB),
// read on the clock of today's date at `now`; when that hour does not exist today the next
// existing time is written, and `now` itself when the hour is not 0 to 23.
QString hourOfDayText(int hour, Date now, const Calendar& calendar);

} // namespace stelvane
