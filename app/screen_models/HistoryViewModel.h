#pragma once

#include "app/foundation/Date.h"
#include "app/model/DailyPostureSummary.h"
#include "app/model/DaySeries.h"
#include "app/model/DayTimeline.h"
#include "app/model/HistoryViewMode.h"
#include "app/model/PostureSession.h"
#include "app/screen_models/ScreenModel.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>

namespace stelvane {

class Calendar;
class CalendarSource;
class Clock;
class HistoryStore;
class SettingsStore;

// The model behind the history list, the calendar's day panel and the session detail. It holds
// every stored session once (the store's duplicate rule), newest start first and without the
// recorded series, the summary of each day, the list's selection, the list-or-calendar choice
// (kept in the settings) and, for a selected day, the midnight-to-midnight timeline and series
// (series read by identifier, day by day). It reloads when the history's revision moves. Days
// are those of the calendar source's calendar at each use. Main thread only; the sources must
// outlive it.
class HistoryViewModel final : public ScreenModel {
    Q_OBJECT

public:
    struct Sources {
        HistoryStore& history;
        // Where the view mode is kept; without it the model starts as a list and saves nothing.
        SettingsStore* settings = nullptr;
        // Stamps the first calibration date when a mode switch saves the settings.
        const Clock& clock;
        const CalendarSource& calendars;
    };

    // Reads the view mode, loads the history and follows the store's revision.
    explicit HistoryViewModel(Sources sources, QObject* parent = nullptr);

    HistoryStore& historyStore() const { return m_history; }

    // Rebuilds everything shown from the store: a store that cannot be read shows an empty
    // history. Drops the selected identifiers that are gone, and the selected day once it has
    // no summary; a kept day's detail is rebuilt.
    void reload();
    // Runs willDeleteAll, deletes every stored session, clears the selection and reloads. A
    // failed deletion is the store's to flag; the list shows what the store still holds.
    void deleteAll();

    const QList<PostureSession>& sessions() const { return m_sessions; }
    // One per day that has sessions, newest day first, and the same keyed by the day's start.
    const QList<DailyPostureSummary>& dailySummaries() const { return m_dailySummaries; }
    const std::map<Date, DailyPostureSummary>& summariesByDay() const { return m_summariesByDay; }

    // The list's selection; every write notifies, also an equal one.
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    // The selected sessions in the order of sessions().
    QList<PostureSession> selectedSessions() const;
    // The one selected session while exactly one identifier is selected and still listed.
    std::optional<PostureSession> singleSelectedSession() const;
    static bool matchesSessionID(const PostureSession& session, const QUuid& id) { return session.id == id; }
    // The session starts on `day` (a day's start) in `calendar`. A session that runs past
    // midnight belongs to the day it starts on only.
    static bool sessionStartsOnDay(const PostureSession& session, Date day, const Calendar& calendar);

    // A real change saves the mode in the settings store, if there is one.
    HistoryViewMode viewMode() const { return m_viewMode; }
    void setViewMode(HistoryViewMode mode);

    // Every write rebuilds the day's timeline and series, also an equal one.
    std::optional<Date> selectedCalendarDay() const { return m_selectedCalendarDay; }
    void setSelectedCalendarDay(std::optional<Date> day);
    const std::optional<DayTimeline>& selectedDayTimeline() const { return m_selectedDayTimeline; }
    const std::optional<DaySeries>& selectedDaySeries() const { return m_selectedDaySeries; }
    // The selected day's summary; none when no day is selected or it has none.
    std::optional<DailyPostureSummary> selectedDaySummary() const;
    // The sessions that touch the day holding `day`, in the order of sessions(): started
    // before its end and ending after its start, or of no length and starting in it. The day
    // ends where the next one starts, so it may be 23 or 25 hours long.
    QList<PostureSession> sessionsOverlapping(Date day) const;

    // The delete-all confirmation says whether the deletion also reaches the synced devices.
    bool deletesEverywhere() const { return m_deletesEverywhere; }
    void setDeletesEverywhere(bool everywhere);
    // Runs first in deleteAll (the container discards a running session there).
    void setWillDeleteAll(std::function<void()> willDeleteAll) { m_willDeleteAll = std::move(willDeleteAll); }

protected:
    void refresh() override { reload(); }

private:
    void loadSelectedDay();

    HistoryStore& m_history;
    SettingsStore* m_settings = nullptr;
    const Clock& m_clock;
    const CalendarSource& m_calendars;

    QList<PostureSession> m_sessions;
    QList<DailyPostureSummary> m_dailySummaries;
    std::map<Date, DailyPostureSummary> m_summariesByDay;
    QSet<QUuid> m_selection;
    HistoryViewMode m_viewMode = HistoryViewMode::list;
    std::optional<Date> m_selectedCalendarDay;
    std::optional<DayTimeline> m_selectedDayTimeline;
    std::optional<DaySeries> m_selectedDaySeries;
    bool m_deletesEverywhere = false;
    std::function<void()> m_willDeleteAll;
};

} // namespace stelvane
