#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/screen_models/ScreenModel.h"

#include <QList>
#include <QString>

#include <optional>

namespace stelvane {

class CalendarSource;
class Clock;
class HistoryStore;

// One calendar day of the trend chart.
struct DailyTrendPoint {
    Date day; // the day's start in the model's calendar
    int score = 0; // good share of monitored time in percent; 0 without data
    double addedNeckLoadKg = 0.0; // average load above the neutral head, never below 0
    double monitoredMinutes = 0.0;
    bool hasData = false; // more than 0 s monitored

    friend bool operator==(const DailyTrendPoint&, const DailyTrendPoint&) = default;
};

// Two day starts, both included.
struct DayRange {
    Date first;
    Date last;

    friend bool operator==(const DayRange&, const DayRange&) = default;
};

// The data behind the trend chart: one point per day of a rolling window of `windowDays` days
// ending on the anchor `rangeEnd`, or of a custom range, and as many days right before it for
// comparison. The range stays within the selectable days, from the first tracked day (or
// today) up to today; a rolling window does not follow today past midnight by itself. Keeps
// the calendar it was built with, except that a change of time zone hands it the new one and
// moves the range to the same calendar dates in it (the store's days start at the new zone's
// midnights). Refreshes when the history's revision moves. Main thread only; the sources must
// outlive it.
class HistoryTrendViewModel final : public ScreenModel {
    Q_OBJECT

public:
    struct Sources {
        HistoryStore& history;
        const Clock& clock;
        const CalendarSource& calendars;
    };

    explicit HistoryTrendViewModel(Sources sources, QObject* parent = nullptr);

    // Re-reads the daily summaries, clamps the range and rebuilds both periods' points.
    void refresh() override;

    int windowDays() const { return m_windowDays; }
    // A different length leaves a custom range and shows the window ending on rangeEnd; the
    // current length changes nothing. Any integer is taken; below 1 the window is one day.
    void setWindowDays(int windowDays);
    bool isCustomRange() const { return m_isCustomRange; }
    void setIsCustomRange(bool isCustomRange);
    // The rolling window that ends on `day` (clamped into the selectable days); keeps the mode.
    void applyWindow(Date day);
    // Moves the range by `days` (negative: earlier) without changing its length, within the
    // selectable days as far as the length allows; keeps the mode.
    void shiftRange(qint64 days);
    // The days from one date to the other, in either order, each clamped into the selectable
    // days; enters the custom mode.
    void setCustomRange(Date from, Date to);

    Date rangeStart() const { return m_rangeStart; }
    Date rangeEnd() const { return m_rangeEnd; }
    const QList<DailyTrendPoint>& points() const { return m_points; }
    const QList<DailyTrendPoint>& previousPoints() const { return m_previousPoints; }
    // The first and last day with monitored time.
    const std::optional<DayRange>& dataBounds() const { return m_dataBounds; }
    qint64 historyRevision() const { return m_historyRevision; }
    const Calendar& calendar() const { return m_calendar; }

    // The first tracked day, or today without data.
    Date earliestSelectableDay() const;
    DayRange selectableRange() const;
    // Days from rangeStart to rangeEnd, both included; at least 1.
    qint64 rangeDayCount() const;

    bool hasAnyData() const;
    qint64 trackedDayCount() const;
    // "3 of 30 days tracked"; the plural follows the number of points.
    QString trackedDaysText() const;
    // "Mar 5 – Apr 3, 2025" in the locale's field order; the start's year only across a year
    // end; a single date for a one-day range.
    QString rangeLabel() const;

    double maxAddedNeckLoadKg() const;
    double maxMonitoredMinutes() const;
    // The mean over the points with data; nothing without such a point.
    static std::optional<double> averageScore(const QList<DailyTrendPoint>& points);
    static std::optional<double> averageAddedNeckLoad(const QList<DailyTrendPoint>& points);
    static std::optional<double> averageMonitoredMinutes(const QList<DailyTrendPoint>& points);
    // This period's average minus the previous period's; nothing when either has no data.
    std::optional<double> scoreChange() const;
    std::optional<double> addedNeckLoadChange() const;
    std::optional<double> monitoredMinutesChange() const;

    // The tracked point of the day that starts at `day`, for the chart's hover read-out.
    std::optional<DailyTrendPoint> trackedPoint(Date day) const;

private:
    void setCalendar(const Calendar& calendar);
    Date today() const;
    // The start of the day `days` calendar days from the day of `day`.
    std::optional<Date> movedDays(Date day, qint64 days) const;
    // The start of the window of windowDays days ending on `end`, or `end` when not formable.
    Date windowStart(Date end) const;
    void clampRange();

    HistoryStore& m_history;
    const Clock& m_clock;
    Calendar m_calendar;

    int m_windowDays = 30;
    bool m_isCustomRange = false;
    Date m_rangeStart;
    Date m_rangeEnd;
    QList<DailyTrendPoint> m_points;
    QList<DailyTrendPoint> m_previousPoints;
    std::optional<DayRange> m_dataBounds;
    qint64 m_historyRevision = 0;
};

} // namespace stelvane
