/*
 * Converts between dates, numbered months and the cells of a month page. The calendar supplies
 * every conversion between instants and local days, and its failures travel on as empty optionals,
 * left-out cells or an index of 0. monthDays builds its page from monthStart and the weekday
 * numbering, while monthStartAt turns a monthIndex back into a date.
 */
#include "app/model/CalendarGridDay.h"

#include <limits>
#include <optional>

namespace stelvane {

// Monday 1 becomes 2, Saturday 6 becomes 7, and Sunday 7 wraps to 0 and becomes 1.
int sundayFirstWeekday(Qt::DayOfWeek day)
{
    return static_cast<int>(day) % 7 + 1;
}

std::optional<Date> monthStart(Date date, const Calendar& calendar)
{
    const std::optional<DateComponents> parts = calendar.components(date);
    return parts ? calendar.startOfDay(QDate(parts->year, parts->month, 1)) : std::nullopt;
}

std::optional<Date> startOfSameDay(Date day, const Calendar& from, const Calendar& to)
{
    const std::optional<QDate> date = from.day(day);
    return date ? to.startOfDay(*date) : std::nullopt;
}

std::optional<Date> monthStartAt(qint64 index, const Calendar& calendar)
{
    // Beyond any year an int holds; checked first, so the arithmetic below cannot overflow.
    constexpr qint64 limit = qint64{std::numeric_limits<int>::max()} * 12;
    if (index < -limit || index > limit) {
        return std::nullopt;
    }
    // Months are numbered from 1, so index 12 × year + 1 is January of that year.
    const qint64 zeroBased = index - 1;
    // Division rounds down for negative values, keeping the month in 1 to 12. Index 24289 gives
    // year 2024, month 1; index 0 gives year -1, month 12, where truncation would have given month
    // 0.
    const qint64 year = zeroBased >= 0 ? zeroBased / 12 : -((-zeroBased + 11) / 12);
    const qint64 month = zeroBased - year * 12 + 1;
    const QDate firstDay(static_cast<int>(year), static_cast<int>(month), 1);
    return firstDay.isValid() ? calendar.startOfDay(firstDay) : std::nullopt;
}

QList<CalendarGridDay> monthDays(Date dateInMonth, const Calendar& calendar)
{
    const std::optional<DateComponents> inMonth = calendar.components(dateInMonth);
    if (!inMonth) {
        return {};
    }
    const QDate firstDay(inMonth->year, inMonth->month, 1);
    std::optional<Date> pageStart = monthStart(dateInMonth, calendar);
    // When the first of the month cannot be formed, the page is anchored on the given date's own
    // day instead.
    if (!pageStart) {
        pageStart = calendar.startOfDay(dateInMonth);
    }
    const std::optional<DateComponents> start = pageStart ? calendar.components(*pageStart) : std::nullopt;
    if (!start) {
        return {};
    }
    const int daysInMonth = firstDay.isValid() ? firstDay.daysInMonth() : 28;
    // Adding 7 keeps the remainder non-negative. In a Monday-first week, a month starting on
    // Sunday gives (1 - 2 + 7) % 7 = 6 leading cells.
    const int leading = (sundayFirstWeekday(start->weekday) - sundayFirstWeekday(calendar.firstWeekday()) + 7) % 7;
    const Date gridStart = calendar.addingDays(*pageStart, -leading).value_or(*pageStart);
    // Rounds up to whole weeks: 31 days with 2 leading cells make 33, which becomes 35.
    const int cellCount = (daysInMonth + leading + 6) / 7 * 7;

    QList<CalendarGridDay> days;
    days.reserve(cellCount);
    for (int index = 0; index < cellCount; ++index) {
        // Each cell is counted from gridStart rather than from its neighbour, so one that cannot
        // be formed does not shift those after it. startOfDay then brings the moved time to the
        // day's first instant.
        const std::optional<Date> moved = calendar.addingDays(gridStart, index);
        const std::optional<Date> dayStart = moved ? calendar.startOfDay(*moved) : std::nullopt;
        const std::optional<DateComponents> parts = dayStart ? calendar.components(*dayStart) : std::nullopt;
        if (!parts) {
            continue;
        }
        days.append(CalendarGridDay{.date = *dayStart,
            .dayNumber = parts->day,
            .isInVisibleMonth = parts->year == start->year && parts->month == start->month});
    }
    return days;
}

QStringList orderedWeekdaySymbols(const QStringList& symbols, int firstWeekday)
{
    if (symbols.size() != 7) {
        return symbols;
    }
    // Monday, 2, gives offset 1 and 0 gives offset 6, Saturday. Reducing before adding 6 keeps the
    // sum within 0 to 12 for every int.
    const int offset = (firstWeekday % 7 + 6) % 7; // never overflows
    QStringList ordered;
    ordered.reserve(7);
    for (int i = 0; i < 7; ++i) {
        ordered.append(symbols.at((offset + i) % 7));
    }
    return ordered;
}

int monthIndex(Date date, const Calendar& calendar)
{
    const std::optional<DateComponents> parts = calendar.components(date);
    // December 2024 gives 24300 and January 2025 gives 24301, so the step across a year end is
    // also 1.
    return parts ? parts->year * 12 + parts->month : 0;
}

} // namespace stelvane
