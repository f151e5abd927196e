/*
 * Decides what a day cell shows and where the keyboard cursor may go, in functions that keep no
 * state. trendCalendarDay combines a grid cell with the selectable range, the highlight, the
 * cursor and the current time; the look, text colour and label are then read from its result. The
 * cursor functions find a first day, move it and tell whether it can be chosen.
 */
#include "app/screens/history/TrendCalendarDays.h"

#include <algorithm>

namespace stelvane {

namespace {

bool onCell(const QList<CalendarGridDay>& cells, Date date, const Calendar& calendar)
{
    return std::ranges::any_of(
        cells, [&](const CalendarGridDay& cell) { return sameCalendarDay(cell.date, date, calendar); });
}

bool within(Date day, const DayRange& range)
{
    // Compares instants, not days. If the range ends at midnight on the 10th, 15:00 on the 10th
    // lies outside, so a date with a time of day must be reduced to its day's start first.
    return range.first <= day && day <= range.last;
}

} // namespace

bool sameCalendarDay(Date first, Date second, const Calendar& calendar)
{
    const std::optional<QDate> a = calendar.day(first);
    // Two empty optionals compare equal, so without the first test two dates the calendar cannot
    // place would count as the same day.
    return a && a == calendar.day(second);
}

TrendCalendarDay trendCalendarDay(const CalendarGridDay& cell, const DayRange& selectableRange,
    const TrendCalendarHighlight& highlight, std::optional<Date> focusedDay, Date now, const Calendar& calendar)
{
    const auto onThisDay
        = [&](std::optional<Date> date) { return date && sameCalendarDay(*date, cell.date, calendar); };
    TrendCalendarDay day{.cell = cell,
        .selectable = cell.isInVisibleMonth && within(cell.date, selectableRange),
        .today = sameCalendarDay(cell.date, now, calendar),
        .selected = onThisDay(highlight.start) || onThisDay(highlight.end),
        .inRange = false,
        .focused = onThisDay(focusedDay)};
    // Needs both ends, in order as instants. With reversed ends no cell is in the range, though
    // both ends still count as selected.
    if (highlight.start && highlight.end && *highlight.start <= *highlight.end) {
        // Reducing all three to day starts makes times of day irrelevant: from 15:00 on the 3rd to
        // 09:00 on the 5th covers the cells of the 3rd, 4th and 5th.
        const auto first = calendar.startOfDay(*highlight.start);
        const auto last = calendar.startOfDay(*highlight.end);
        const auto start = calendar.startOfDay(cell.date);
        day.inRange = first && last && start && *first <= *start && *start <= *last;
    }
    return day;
}

CalendarCellLook trendCalendarCellLook(const TrendCalendarDay& day)
{
    CalendarCellLook look;
    // Tested before inRange because the ends of an ordered range are both, and they take the full
    // teal.
    if (day.selected) {
        look.fill = {Color::accentTeal, 1};
    } else if (day.inRange) {
        look.fill = {Color::accentTeal, 0.16};
    } else {
        look.fill = {Color::primaryLabel, 0.04};
    }
    if (day.focused) {
        look.border = {Color::accentTeal, 1};
        look.borderWidth = 2.5;
    } else if (day.selected) {
        // A selected day that is also today stops at this transparent border and does not get
        // today's ring.
        look.border = {Color::accentTeal, 0};
        look.borderWidth = 1.5;
    } else if (day.today) {
        look.border = {Color::primaryLabel, 0.35};
        look.borderWidth = 1.5;
    }
    return look;
}

DynamicColor trendCalendarTextColor(const TrendCalendarDay& day)
{
    if (day.selected) {
        return Color::onAccent;
    }
    return day.selectable ? Color::primaryLabel : Color::secondaryLabel;
}

QString trendCalendarDayLabel(const TrendCalendarDay& day, const Calendar& calendar, const LocaleFormat& locale)
{
    QString label = locale.date(day.cell.date, u"EEEEMMMMd", calendar.timeZone());
    if (day.today) {
        label += QStringLiteral(", today");
    }
    if (day.selected) {
        label += QStringLiteral(", selected");
    } else if (day.inRange) {
        label += QStringLiteral(", in selected range");
    }
    return label;
}

std::optional<Date> trendCalendarInitialFocus(
    const QList<CalendarGridDay>& cells, std::optional<Date> rangeEnd, Date visibleMonth, const Calendar& calendar)
{
    const Date target = rangeEnd.value_or(visibleMonth);
    const auto found = std::ranges::find_if(
        cells, [&](const CalendarGridDay& cell) { return sameCalendarDay(cell.date, target, calendar); });
    if (found != cells.end()) {
        // Returns the cell's own date, which drops any time of day the target had.
        return found->date;
    }
    return cells.isEmpty() ? std::nullopt : std::optional(cells.front().date);
}

std::optional<Date> trendCalendarMove(const QList<CalendarGridDay>& cells, std::optional<Date> focusedDay,
    Date visibleMonth, GridMove move, const Calendar& calendar)
{
    qint64 offset = 0;
    switch (move) {
    case GridMove::up:
        offset = -7;
        break;
    case GridMove::down:
        offset = 7;
        break;
    case GridMove::left:
        offset = -1;
        break;
    case GridMove::right:
        offset = 1;
        break;
    }
    // With the cursor on the 10th, up tries the 3rd and down the 17th. An empty result tells the
    // caller to leave the cursor where it is.
    const std::optional<Date> candidate = calendar.addingDays(focusedDay.value_or(visibleMonth), offset);
    if (!candidate || !onCell(cells, *candidate, calendar)) {
        return std::nullopt;
    }
    return candidate;
}

bool trendCalendarCanChoose(std::optional<Date> focusedDay, const DayRange& selectableRange, const Calendar& calendar)
{
    if (!focusedDay) {
        return false;
    }
    const std::optional<Date> start = calendar.startOfDay(*focusedDay);
    return start && within(*start, selectableRange);
}

} // namespace stelvane
