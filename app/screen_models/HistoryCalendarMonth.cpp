/*
 * Sums a calendar page's cells into month totals and maps arrow directions to day steps.
 */
#include "app/screen_models/HistoryCalendarMonth.h"

#include "app/model/PostureScore.h"

namespace stelvane {

HistoryCalendarMonthStats HistoryCalendarMonthStats::make(const QList<HistoryCalendarDay>& days)
{
    HistoryCalendarMonthStats stats;
    double goodTime = 0.0;
    for (const HistoryCalendarDay& day : days) {
        if (!day.isInVisibleMonth || !day.summary) {
            continue;
        }
        ++stats.trackedDayCount;
        stats.totalMonitoredTime += day.summary->totalMonitoredTime;
        goodTime += day.summary->goodPostureTime;
    }
    // Without monitored time the average stays empty. Example: 30 good of 60 minutes and 162 of
    // 180 give 192/240, 80 percent, not the 70 of averaging both days.
    if (stats.totalMonitoredTime > 0.0) {
        stats.averageScore = postureScore(goodTime, stats.totalMonitoredTime);
    }
    return stats;
}

int dayOffset(CalendarFocusDirection direction)
{
    switch (direction) {
    case CalendarFocusDirection::left:
        return -1;
    case CalendarFocusDirection::right:
        return 1;
    case CalendarFocusDirection::up:
        return -7;
    case CalendarFocusDirection::down:
        return 7;
    }
    return 0;
}

} // namespace stelvane
