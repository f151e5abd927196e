#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/DailyPostureSummary.h"
#include "app/model/PostureSession.h"
#include "app/model/StreakInfo.h"
#include "app/screen_models/ScreenModel.h"

#include <QList>

#include <optional>

namespace stelvane {

class CalendarSource;
class Clock;
class HistoryStore;
class SessionStatusProviding;
class SettingsStore;

// What the tray's model and the Today screen's model share: the live session read on every
// call, the calibration test, today's summary and the posture streak kept from the history,
// and a changed() that fires whenever something either model shows changed, whether the
// history, the calendar, the settings or the live session moved it. Live values are never
// stored; each model compares a snapshot of what it shows after every change of its sources.
// Main thread only; the sources must outlive it.
class SessionStatusModel : public ScreenModel {
    Q_OBJECT

public:
    struct Sources {
        SessionStatusProviding& session;
        SettingsStore& settings;
        HistoryStore& history;
        const Clock& clock;
        const CalendarSource& calendars;
    };

    // Re-reads the history: today's summary, the streak and the revision, and whatever the
    // model keeps besides. The container calls it on a new day and after the history changed.
    void refresh() final;

    // Nothing when no session started today.
    const std::optional<DailyPostureSummary>& todaySummary() const { return m_todaySummary; }
    const StreakInfo& streakInfo() const { return m_streakInfo; }
    // The history's revision the last refresh saw.
    qint64 historyRevision() const { return m_historyRevision; }

    // The stored settings hold an upright or a reclined gravity or a baseline pitch.
    bool isCalibrated() const;
    // Calibrated, with the headphones connected.
    bool canStartSession() const;
    // While monitoring the running session's score, absent under 20 s of measured time;
    // otherwise today's stored score, 100 for a day without monitored time, absent without
    // sessions today.
    std::optional<int> todayScore() const;
    // Today's stored score, never the live one.
    std::optional<int> storedTodayScore() const;
    // The calendar's locale, built again only when the locale changes.
    const LocaleFormat& localeFormat() const;

protected:
    SessionStatusModel(Sources sources, QObject* parent);

    // The last step of a subclass's constructor: the first refresh, then following the
    // history, the calendar, the settings and the live session.
    void follow();

    // Reads what the subclass keeps beyond today's summary and the streak, from the sessions
    // just read (one per identifier, newest start first, no series; empty when the store
    // cannot be read). Runs inside the refresh's batch.
    virtual void refreshHistory(const QList<PostureSession>& sessions, Date now, const Calendar& calendar) = 0;
    // Stores the snapshot of everything shown that reads the live session or the settings,
    // through assign, so that only a real difference counts.
    virtual void updateShown() = 0;

    const SessionStatusProviding& session() const { return m_session; }
    SessionStatusProviding& session() { return m_session; }
    const HistoryStore& history() const { return m_history; }
    const Clock& clock() const { return m_clock; }
    // The user's calendar now.
    const Calendar& calendar() const;

private:
    SessionStatusProviding& m_session;
    SettingsStore& m_settings;
    HistoryStore& m_history;
    const Clock& m_clock;
    const CalendarSource& m_calendars;

    // The calendar of the last refresh: a new zone or locale counts as a change.
    Calendar m_refreshedCalendar;
    std::optional<DailyPostureSummary> m_todaySummary;
    StreakInfo m_streakInfo;
    qint64 m_historyRevision = 0;
    mutable std::optional<LocaleFormat> m_localeFormat;
};

} // namespace stelvane
