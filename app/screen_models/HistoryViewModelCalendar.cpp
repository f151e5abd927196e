// The month calendar of HistoryViewModel: the page, its bounds, month moves, selection and
// keyboard focus.

#include "app/foundation/CalendarSource.h"
#include "app/foundation/Clock.h"
#include "app/model/CalendarGridDay.h"
#include "app/screen_models/HistoryViewModel.h"

#include <QLocale>

#include <algorithm>

namespace stelvane {

namespace {

// The locale's short weekday names, Sunday first, as month pages number weekdays.
QStringList shortWeekdaySymbols(const QLocale& locale)
{
    QStringList symbols;
    symbols.reserve(7);
    // Qt numbers the days from Monday as 1 to Sunday as 7, so Sunday is appended on its own to
    // lead the list and the loop adds 1 to 6 after it.
    symbols.append(locale.dayName(Qt::Sunday, QLocale::ShortFormat));
    for (int day = Qt::Monday; day <= Qt::Saturday; ++day) {
        symbols.append(locale.dayName(day, QLocale::ShortFormat));
    }
    return symbols;
}

// The predicate may be a lambda, a function or a pointer to a bool member such as isToday, since
// the ranges algorithm invokes it on the day. No match gives an empty optional, which callers
// chain into their next choice.
template <class Predicate>
std::optional<Date> firstDate(const QList<HistoryCalendarDay>& days, Predicate predicate)
{
    const auto found = std::ranges::find_if(days, predicate);
    return found == days.end() ? std::nullopt : std::optional(found->date);
}

template <class Predicate>
std::optional<Date> lastDate(const QList<HistoryCalendarDay>& days, Predicate predicate)
{
    const auto found = std::ranges::find_if(days.crbegin(), days.crend(), predicate);
    return found == days.crend() ? std::nullopt : std::optional(found->date);
}

bool inMonth(const HistoryCalendarDay& day)
{
    return day.isInVisibleMonth;
}

} // namespace

// The week is set to start on Monday whatever the locale says. Comparisons with
// m_visibleMonthCalendar have to use this calendar rather than the source's own, or a differing
// first weekday would look like a change.
Calendar HistoryViewModel::pageCalendar() const
{
    return m_calendars.current().withFirstWeekday(Qt::Monday);
}

// Carries the visible month over to a changed calendar as a month number: the number is read in
// the old calendar and turned back into a start in the new one. If that start cannot be formed,
// the old instant stays.
void HistoryViewModel::followCalendar()
{
    const Calendar calendar = pageCalendar();
    if (calendar == m_visibleMonthCalendar) {
        return;
    }
    // The same instant may lie in the previous month in a zone further west.
    if (const auto moved = monthStartAt(monthIndex(m_visibleMonthStart, m_visibleMonthCalendar), calendar)) {
        m_visibleMonthStart = *moved;
    }
    // Replaced last, because the month number above has to be read in the calendar that
    // m_visibleMonthStart was formed in.
    m_visibleMonthCalendar = calendar;
}

// The range the page may move in, from the month of the oldest summary to the later of the newest
// summary's month and the current one. It is empty without history or when one of the three starts
// cannot be formed.
std::optional<HistoryViewModel::MonthBounds> HistoryViewModel::monthBounds() const
{
    if (m_dailySummaries.isEmpty()) {
        return std::nullopt;
    }
    const Calendar calendar = pageCalendar();
    // Relies on m_dailySummaries running from newest to oldest, so the last entry gives the lower
    // bound.
    const std::optional<Date> oldest = monthStart(m_dailySummaries.last().day, calendar);
    const std::optional<Date> newest = monthStart(m_dailySummaries.first().day, calendar);
    const std::optional<Date> current = monthStart(m_clock.now(), calendar);
    if (!oldest || !newest || !current) {
        return std::nullopt;
    }
    // With sessions from January to March and a clock in May, the range is January to May. A
    // summary dated after the clock's month extends it further.
    return MonthBounds{.lower = *oldest, .upper = std::max(*newest, *current)};
}

bool HistoryViewModel::canShowPreviousMonth() const
{
    const auto bounds = monthBounds();
    return bounds && m_visibleMonthStart > bounds->lower;
}

bool HistoryViewModel::canShowNextMonth() const
{
    const auto bounds = monthBounds();
    return bounds && m_visibleMonthStart < bounds->upper;
}

// Without bounds the visible month stays as it is.
void HistoryViewModel::clampVisibleMonth()
{
    if (const auto bounds = monthBounds()) {
        m_visibleMonthStart = std::min(std::max(m_visibleMonthStart, bounds->lower), bounds->upper);
    }
}

// Steps by a signed number of months, then rebuilds the page. With bounds numbered 100 and 105 and
// month 104 visible, a step of 12 aims at 116 and lands on 105. Without bounds it returns before
// the page, selection or focus is touched.
void HistoryViewModel::moveMonth(int months)
{
    Batch batch(*this);
    followCalendar();
    const auto bounds = monthBounds();
    if (!bounds) {
        return;
    }
    const Calendar calendar = pageCalendar();
    // Counted in month numbers and clamped before a date is formed, so a step of any size
    // lands on a bound instead of running off the calendar.
    const qint64 lower = monthIndex(bounds->lower, calendar);
    const qint64 upper = monthIndex(bounds->upper, calendar);
    // The step is widened to 64 bits before it is added, so a large int cannot overflow the sum.
    // std::clamp needs lower not to exceed upper, which the newest-first order of the summaries
    // provides.
    const qint64 target = std::clamp(monthIndex(m_visibleMonthStart, calendar) + qint64{months}, lower, upper);
    const std::optional<Date> start = target == lower ? bounds->lower
        : target == upper                             ? bounds->upper
                                                      : monthStartAt(target, calendar);
    if (!start) {
        return;
    }
    m_visibleMonthStart = *start;
    makeCalendarMonth();
    // Selection and focus are dropped even when the clamp left the month unchanged. A caller that
    // wants a focus on the new page has to set it after this method returns, as moveFocus does.
    setSelectedCalendarDay(std::nullopt);
    setFocusedCalendarDay(std::nullopt);
}

// Builds the whole page from m_visibleMonthStart, which therefore has to be set beforehand. The
// start falls back from the month's first instant to the start of its day, then to the stored date
// itself.
void HistoryViewModel::makeCalendarMonth()
{
    const Calendar calendar = pageCalendar();
    const std::optional<Date> today = calendar.startOfDay(m_clock.now());
    HistoryCalendarMonth month;
    month.start = monthStart(m_visibleMonthStart, calendar)
                      .or_else([&] { return calendar.startOfDay(m_visibleMonthStart); })
                      .value_or(m_visibleMonthStart);
    const QList<CalendarGridDay> grid = monthDays(m_visibleMonthStart, calendar);
    month.days.reserve(grid.size());
    for (const CalendarGridDay& cell : grid) {
        // The grid's dates are compared with the start of today as exact instants. If that start
        // cannot be formed, no cell is marked as today or as future.
        HistoryCalendarDay day{.date = cell.date,
            .isInVisibleMonth = cell.isInVisibleMonth,
            .isToday = today && cell.date == *today,
            .isFuture = today && cell.date > *today,
            .summary = std::nullopt};
        // Cells of neighbouring months get no summary even if one exists for their date, so the
        // statistics below do not receive sessions from outside the month, and selectDay can focus
        // such a cell but not select it.
        if (cell.isInVisibleMonth) {
            if (const auto found = m_summariesByDay.find(cell.date); found != m_summariesByDay.end()) {
                day.summary = found->second;
            }
        }
        month.days.append(day);
    }
    month.weekdaySymbols
        = orderedWeekdaySymbols(shortWeekdaySymbols(calendar.locale()), sundayFirstWeekday(calendar.firstWeekday()));
    month.stats = HistoryCalendarMonthStats::make(month.days);
    assign(m_calendarMonth, month);
}

void HistoryViewModel::setFocusedCalendarDay(std::optional<Date> day)
{
    assign(m_focusedCalendarDay, day);
}

// Looks the focus up in the page's cells, so a focused date that is not on the page yields
// nothing.
std::optional<HistoryCalendarDay> HistoryViewModel::focusedDay() const
{
    if (!m_focusedCalendarDay) {
        return std::nullopt;
    }
    const auto found = std::ranges::find(m_calendarMonth.days, *m_focusedCalendarDay, &HistoryCalendarDay::date);
    return found == m_calendarMonth.days.end() ? std::nullopt : std::optional(*found);
}

void HistoryViewModel::selectDay(const HistoryCalendarDay& day)
{
    Batch batch(*this);
    setFocusedCalendarDay(day.date);
    // A day without sessions takes the focus but is never selected.
    if (!day.summary) {
        return;
    }
    // Choosing the selected day again clears the selection, while the focus set above stays on it.
    setSelectedCalendarDay(m_selectedCalendarDay == day.date ? std::nullopt : std::optional(day.date));
}

void HistoryViewModel::moveFocus(CalendarFocusDirection direction)
{
    Batch batch(*this);
    // This copy keeps the list behind the iterator unchanged. After moveMonth the new page has to
    // be read from m_calendarMonth, as the branches below do.
    const QList<HistoryCalendarDay> days = m_calendarMonth.days;
    if (days.isEmpty()) {
        return;
    }
    const auto focused
        = m_focusedCalendarDay ? std::ranges::find(days, *m_focusedCalendarDay, &HistoryCalendarDay::date) : days.end();
    if (focused == days.end()) {
        setFocusedCalendarDay(firstDate(days, inMonth).value_or(days.front().date));
        return;
    }
    // Positions count through the grid, neighbouring months' cells included. From index 3 an
    // offset of -7 gives -4, which leaves the page backwards; on a grid of 42 cells, index 40 plus
    // 7 gives 47, which leaves it forwards. At a bound of the history the focus stays where it is.
    const qsizetype target = (focused - days.begin()) + dayOffset(direction);
    if (target < 0) {
        if (canShowPreviousMonth()) {
            moveMonth(-1);
            // Set after the move, which clears the focus. The focus lands on the month's last day
            // and does not keep its weekday.
            setFocusedCalendarDay(lastDate(m_calendarMonth.days, inMonth));
        }
    } else if (target < days.size()) {
        // Neighbouring months' days and future days hold the focus as well.
        setFocusedCalendarDay(days[target].date);
    } else if (canShowNextMonth()) {
        moveMonth(1);
        setFocusedCalendarDay(firstDate(m_calendarMonth.days, inMonth));
    }
}

// Chooses a focus when there is none: today, else the month's last day with sessions, else the
// month's first day. Today is accepted from any cell of the grid, also one that belongs to a
// neighbouring month.
void HistoryViewModel::ensureFocusedDay()
{
    if (m_focusedCalendarDay) {
        return;
    }
    const QList<HistoryCalendarDay>& days = m_calendarMonth.days;
    std::optional<Date> chosen = firstDate(days, &HistoryCalendarDay::isToday);
    if (!chosen) {
        chosen = lastDate(days, [](const HistoryCalendarDay& day) { return day.isInVisibleMonth && day.summary; });
    }
    if (!chosen) {
        chosen = firstDate(days, inMonth);
    }
    Batch batch(*this);
    setFocusedCalendarDay(chosen);
}

} // namespace stelvane
