#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Scheduler.h"
#include "app/model/StreakInfo.h"
#include "shared/SharedSnapshot.h"
#include "shared/SharedSnapshotStore.h"

#include <QObject>

#include <functional>
#include <optional>

namespace stelvane {

class HistoryStore;
class LiveSessionProviding;

// Keeps the widget's snapshot of today current: builds it from the history and the running
// session, writes it to the application-group suite when something the widget shows changed,
// and asks the widget to reload, at most once per 2 s. A snapshot that differs only in its
// date is written again at most once a minute, and only while a session runs. Main thread
// only; the session, the history and the scheduler must outlive it.
class SharedStateController final : public QObject {
    Q_OBJECT

public:
    // Seconds.
    static constexpr double minimumReloadInterval = 2.0;
    static constexpr double refreshInterval = 30.0;
    static constexpr double resaveInterval = 60.0;

    SharedStateController(LiveSessionProviding& session, HistoryStore& history, SharedSnapshotStore store,
        Scheduler& scheduler, QObject* parent = nullptr);

    // What asks the widget to reload its timelines; nothing by default.
    void setReloadTimelines(std::function<void()> action) { m_reloadTimelines = std::move(action); }

    // The shell's start, once: a forced publish, then observation of the session and the
    // history, then the 30 s refresh. Later calls do nothing.
    void begin();
    // The shell's termination: stops the refresh, publishes and reloads at once.
    void finish();

    // Builds the snapshot and writes it when needed. Unforced, it does nothing between
    // sessions.
    void publish(bool force);
    // Reloads now, whatever the 2 s rule, and drops a delayed reload.
    void reloadWidgetsNow();
    // (Re)starts the refresh: an unforced publish every 30 s, the first 30 s from now.
    void start();
    void stopRefreshing();

    SharedSnapshot makeSnapshot() const;
    // Good share of the running session's monitored time to three decimals; nothing at 1 s
    // or less.
    std::optional<double> sessionQuality() const;

    bool didStart() const { return m_didStart; }
    bool hasPendingReload() const { return m_pendingReload.isPending(); }
    bool isRefreshing() const { return m_liveTask.isPending(); }
    const std::optional<SharedSnapshot>& lastPublished() const { return m_lastPublished; }

private:
    void observeChanges();
    void refreshStep();
    // The posture streak at `now`, computed once per history revision, day and calendar.
    StreakInfo postureStreak(Date now) const;

    struct StreakCache {
        qint64 revision = 0;
        qint64 day = 0;
        Calendar calendar;
        StreakInfo streak;
    };

    LiveSessionProviding& m_session;
    HistoryStore& m_history;
    SharedSnapshotStore m_store;
    Scheduler& m_scheduler;
    std::function<void()> m_reloadTimelines;

    TaskHandle m_liveTask;
    TaskHandle m_pendingReload;
    TaskHandle m_changePublish;
    bool m_finished = false;
    std::optional<SharedSnapshot> m_lastPublished;
    Date m_lastReloadAt = Date::distantPast();
    Date m_lastSavedAt = Date::distantPast();
    bool m_didStart = false;
    // The streak needs the whole history, and the snapshot is built at every state change.
    mutable std::optional<StreakCache> m_streak;
};

} // namespace stelvane
