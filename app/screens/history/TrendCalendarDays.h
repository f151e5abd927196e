#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/CalendarGridDay.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/ui_kit/CalendarDayCell.h"
#include "app/ui_kit/CalendarMonthGrid.h"

#include <QList>
#include <QString>

#include <optional>

namespace stelvane {

// The range calendar's highlighted ends: the range shown, or the pending start twice.
struct TrendCalendarHighlight {
    std::optional<Date> start;
    std::optional<Date> end;

    friend bool operator==(const TrendCalendarHighlight&, const TrendCalendarHighlight&) = default;
};

// One cell of the range calendar with what it shows. Every comparison is by day in the
// calendar passed in (the user's, weeks from Monday).
struct TrendCalendarDay {
    CalendarGridDay cell;
    bool selectable = false; // in the month shown and in the selectable days
    bool today = false;
    bool selected = false; // on either highlighted end
    bool inRange = false; // between the ends, both included, when they are in order
    bool focused = false; // the keyboard cursor's day while the grid has the focus

    friend bool operator==(const TrendCalendarDay&, const TrendCalendarDay&) = default;
};

// Whether two instants fall on the same day of `calendar`.
bool sameCalendarDay(Date first, Date second, const Calendar& calendar);

// `focusedDay` is the cursor's day only while the grid has keyboard focus.
TrendCalendarDay trendCalendarDay(const CalendarGridDay& cell, const DayRange& selectableRange,
    const TrendCalendarHighlight& highlight, std::optional<Date> focusedDay, Date now, const Calendar& calendar);

// Teal when selected, teal at 0.16 in the range, else the primary colour at 0.04; the border
// marks the focused day (teal, 2.5), else today (primary at 0.35, 1.5).
CalendarCellLook trendCalendarCellLook(const TrendCalendarDay& day);
// The on-accent colour on the selected teal (white in light, the deep teal in dark, where white
// would read at 2:1), primary when it can be chosen, else secondary.
DynamicColor trendCalendarTextColor(const TrendCalendarDay& day);
// "Thursday, March 5, today, selected": the date in the locale's order, then ", today", then
// ", selected" or ", in selected range".
QString trendCalendarDayLabel(const TrendCalendarDay& day, const Calendar& calendar, const LocaleFormat& locale);

// The keyboard cursor's first day: the cell of the highlighted end (of `visibleMonth` when
// there is none), else the grid's first cell; nothing for an empty grid.
std::optional<Date> trendCalendarInitialFocus(
    const QList<CalendarGridDay>& cells, std::optional<Date> rangeEnd, Date visibleMonth, const Calendar& calendar);
// The cursor moved by one day (left, right) or one week (up, down) from `focusedDay` (from
// `visibleMonth` when none); nothing when that day is not on the grid, which never pages.
std::optional<Date> trendCalendarMove(const QList<CalendarGridDay>& cells, std::optional<Date> focusedDay,
    Date visibleMonth, GridMove move, const Calendar& calendar);
// Return and Space choose the cursor's day when its day lies in the selectable days, padding
// days of the neighbouring months included.
bool trendCalendarCanChoose(std::optional<Date> focusedDay, const DayRange& selectableRange, const Calendar& calendar);

} // namespace stelvane
