#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/model/StreakInfo.h"
#include "app/model/WeeklyPostureSummary.h"
#include "app/screen_models/ScreenModel.h"

#include <QList>
#include <QString>

#include <optional>

namespace stelvane {

class CalendarSource;
class Clock;
class HistoryStore;

// One column of the week chart.
struct DayBar {
    Date id; // the day's start
    QString label; // "M" to "S" by the day's place in the week; not localised
    int score = 100; // 100 for a day without monitored time
    bool hasData = false; // more than 0 s monitored
    bool isToday = false;

    friend bool operator==(const DayBar&, const DayBar&) = default;
};

// The week in review: one Monday-first calendar week (this one, or `weeksBack` weeks earlier)
// against the week before it, with the movement breaks and streak, the day bars and every
// sentence the insights screen prints. It keeps the calendar it was built with, except that
// a change of time zone hands it the new one (the store's days start at the new zone's
// midnights, so bars and break counts must too). Refreshes when the history's revision moves.
// Main thread only; the sources must outlive it.
class InsightsViewModel final : public ScreenModel {
    Q_OBJECT

public:
    struct Sources {
        HistoryStore& history;
        const Clock& clock;
        const CalendarSource& calendars;
    };

    explicit InsightsViewModel(Sources sources, QObject* parent = nullptr);

    // Re-reads both weeks, both break counts and the movement streak.
    void refresh() override;

    const WeeklyPostureSummary& summary() const { return m_summary; }
    const WeeklyPostureSummary& priorSummary() const { return m_priorSummary; }
    qint64 breaksThisWeek() const { return m_breaksThisWeek; }
    qint64 breaksPriorWeek() const { return m_breaksPriorWeek; }
    const StreakInfo& movementStreak() const { return m_movementStreak; }
    const Calendar& calendar() const { return m_calendar; }

    // Weeks before the current one; 0 is this week. Setting it does not refresh: every change
    // of the week goes with a refresh().
    int weeksBack() const { return m_weeksBack; }
    void setWeeksBack(int weeksBack);
    // The next (later) week, down to this week; at this week nothing happens.
    void showNextWeek();
    // The week before the shown one; there is no lower bound.
    void showPreviousWeek();

    // Now, moved back by weeksBack weeks in the model's calendar.
    Date shownWeekDate() const;

    QList<DayBar> dayBars() const;
    // The shown week's first and last day in the locale's interval form: "17\u201323 Jun" in
    // en_GB, with the years only across a new year.
    QString weekRangeLabel() const;
    QString weekScoreText() const;
    QString weekSessionCountText() const;
    std::optional<QString> priorWeekText() const;
    QString breaksText() const;
    QString movementStreakText() const;
    std::optional<QString> weekComparisonText() const;

private:
    void setCalendar(const Calendar& calendar);

    HistoryStore& m_history;
    const Clock& m_clock;
    Calendar m_calendar;

    WeeklyPostureSummary m_summary;
    WeeklyPostureSummary m_priorSummary;
    int m_weeksBack = 0;
    qint64 m_breaksThisWeek = 0;
    qint64 m_breaksPriorWeek = 0;
    StreakInfo m_movementStreak;
};

} // namespace stelvane
