#pragma once

#include "app/foundation/Date.h"
#include "app/model/DailyPostureSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace stelvane {

// One cell of the history calendar: a day's start, where it lies relative to the shown month
// and to today (as of the page's building), and its summary. Only days of the shown month
// carry a summary.
struct HistoryCalendarDay {
    Date date;
    bool isInVisibleMonth = false;
    bool isToday = false;
    bool isFuture = false;
    std::optional<DailyPostureSummary> summary;

    friend bool operator==(const HistoryCalendarDay&, const HistoryCalendarDay&) = default;
};

// Totals of the shown month's days with sessions. The average is weighted by monitored time
// (good time over monitored time, in percent, halves away from zero); none when nothing was
// monitored.
struct HistoryCalendarMonthStats {
    qint64 trackedDayCount = 0;
    double totalMonitoredTime = 0.0; // seconds
    std::optional<int> averageScore;

    // Over the cells of the shown month that carry a summary, in page order.
    static HistoryCalendarMonthStats make(const QList<HistoryCalendarDay>& days);

    friend bool operator==(const HistoryCalendarMonthStats&, const HistoryCalendarMonthStats&) = default;
};

// One page of the history calendar: whole weeks from Monday around the month that begins at
// `start`, the short weekday symbols in the same order, and the month's totals.
struct HistoryCalendarMonth {
    Date start;
    QList<HistoryCalendarDay> days;
    QStringList weekdaySymbols;
    HistoryCalendarMonthStats stats;

    friend bool operator==(const HistoryCalendarMonth&, const HistoryCalendarMonth&) = default;
};

// What a calendar cell writes: the day of the month, the score ("—" without sessions) and,
// with sessions, their count and monitored time.
struct HistoryCalendarCellText {
    QString dayNumber;
    QString score;
    std::optional<QString> detail;

    friend bool operator==(const HistoryCalendarCellText&, const HistoryCalendarCellText&) = default;
};

// An arrow key inside the calendar grid: a day back or on, or a week up or down.
enum class CalendarFocusDirection { left, right, up, down };

// The step in days: −1, +1, −7, +7.
int dayOffset(CalendarFocusDirection direction);

} // namespace stelvane
