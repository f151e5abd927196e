#include "app/model/CalendarGridDay.h"

#include <optional>

namespace stelvane {

int sundayFirstWeekday(Qt::DayOfWeek day)
{
    return static_cast<int>(day) % 7 + 1;
}

QList<CalendarGridDay> monthDays(Date dateInMonth, const Calendar& calendar)
{
    const std::optional<DateComponents> inMonth = calendar.components(dateInMonth);
    if (!inMonth) {
        return {};
    }
    const QDate firstDay(inMonth->year, inMonth->month, 1);
    std::optional<Date> monthStart = calendar.startOfDay(firstDay);
    if (!monthStart) {
        monthStart = calendar.startOfDay(dateInMonth);
    }
    const std::optional<DateComponents> start = monthStart ? calendar.components(*monthStart) : std::nullopt;
    if (!start) {
        return {};
    }
    const int daysInMonth = firstDay.isValid() ? firstDay.daysInMonth() : 28;
    const int leading = (sundayFirstWeekday(start->weekday) - sundayFirstWeekday(calendar.firstWeekday()) + 7) % 7;
    const Date gridStart = calendar.addingDays(*monthStart, -leading).value_or(*monthStart);
    const int cellCount = (daysInMonth + leading + 6) / 7 * 7;

    QList<CalendarGridDay> days;
    days.reserve(cellCount);
    for (int index = 0; index < cellCount; ++index) {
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
    return parts ? parts->year * 12 + parts->month : 0;
}

} // namespace stelvane
