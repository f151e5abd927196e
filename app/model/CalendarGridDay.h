#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace stelvane {

// One cell of a month page: the day's first instant, its day of the month and whether it
// belongs to the month shown or to a neighbouring one.
struct CalendarGridDay {
    Date date;
    int dayNumber = 0;
    bool isInVisibleMonth = false;

    friend bool operator==(const CalendarGridDay&, const CalendarGridDay&) = default;
};

// Month pages number weekdays from Sunday: 1 = Sunday ... 7 = Saturday. Qt numbers them from
// Monday (1) to Sunday (7); this is the one place that converts.
int sundayFirstWeekday(Qt::DayOfWeek day);

// The first instant of the month holding `date` (its first day's start); nothing when the
// calendar cannot read the date or form that day.
std::optional<Date> monthStart(Date date, const Calendar& calendar);
// The first instant of the month whose monthIndex is `index`; nothing when it cannot be formed.
std::optional<Date> monthStartAt(qint64 index, const Calendar& calendar);

// The start in `to` of the calendar date on which `day` falls in `from`: a day kept across a
// change of time zone. Nothing when either calendar cannot read or form the date.
std::optional<Date> startOfSameDay(Date day, const Calendar& from, const Calendar& to);

// The month holding `dateInMonth` as whole weeks in the calendar's order: the tail of the
// previous month, the month, the head of the next, 28, 35 or 42 cells. Days are added on the
// calendar's wall clock. A cell the calendar cannot form is left out; a date that is not
// finite gives no page.
QList<CalendarGridDay> monthDays(Date dateInMonth, const Calendar& calendar);

// The weekday symbols, listed Sunday first, rotated to begin at `firstWeekday` (1 = Sunday,
// taken modulo 7, so 0 is Saturday). A list that does not hold exactly seven is returned as
// it is.
QStringList orderedWeekdaySymbols(const QStringList& symbols, int firstWeekday);

// year × 12 + month of the date in the calendar: consecutive months differ by exactly 1. A
// date the calendar cannot read counts as year 0, month 0.
int monthIndex(Date date, const Calendar& calendar);

} // namespace stelvane
