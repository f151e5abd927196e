#include "app/engine/SharedStateController.h"

#include "app/engine/LiveSessionProviding.h"
#include "app/foundation/Rounding.h"
#include "app/model/StreakInfo.h"
#include "app/storage/HistoryStore.h"
#include "shared/PostureFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>

namespace stelvane {

namespace {

// Every wait here is bounded (at most the 30 s refresh).
std::chrono::nanoseconds seconds(double value)
{
    return nanosecondsFromSeconds(value).value_or(std::chrono::nanoseconds::zero());
}

} // namespace

SharedStateController::SharedStateController(LiveSessionProviding& session, HistoryStore& history,
    SharedSnapshotStore store, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_history(history)
    , m_store(std::move(store))
    , m_scheduler(scheduler)
{
}

void SharedStateController::begin()
{
    if (m_didStart) {
        return;
    }
    m_didStart = true;
    publish(true);
    observeChanges();
    start();
}

void SharedStateController::finish()
{
    // The final publish is the last: changes made while terminating publish nothing more.
    m_finished = true;
    m_changePublish.cancel();
    stopRefreshing();
    publish(true);
    reloadWidgetsNow();
}

SharedSnapshot SharedStateController::makeSnapshot() const
{
    SharedSnapshot snapshot;
    const Date now = m_scheduler.now();
    snapshot.date = now;

    // An unmonitored day scores 0 here, not the 100 a day summary gives it.
    if (const auto today = m_history.todaySummary(); today && today->totalMonitoredTime > 0.0) {
        snapshot.todayScore = today->score();
    }

    const StreakInfo streak = postureStreak(now);
    snapshot.currentStreak = streak.current;
    snapshot.usedGraceDay = streak.usedGraceDay;

    snapshot.isMonitoring = m_session.isMonitoring();
    if (snapshot.isMonitoring) {
        snapshot.isPaused = m_session.pauseReason().has_value();
        snapshot.sessionStart = m_session.sessionStart();
        snapshot.sessionQuality = sessionQuality();
        // An unknown load is left out, as the screens show it "—": before the session's first
        // judged sample the engine's 0 is no estimate, and a NaN would not even encode.
        if (m_session.hasJudgedSample()) {
            snapshot.sessionNeckLoadKg
                = PostureFormat::knownValue(m_session.currentNeckLoadKg()).transform([](double kg) {
                      return std::round(kg * 10.0) / 10.0;
                  });
        }
    }
    return snapshot;
}

StreakInfo SharedStateController::postureStreak(Date now) const
{
    // The streak depends on the history, the calendar and today's date, not the time of day.
    const Calendar& calendar = m_history.calendar();
    const std::optional<qint64> today = calendar.dayOrdinal(now);
    if (m_streak && today && m_streak->revision == m_history.revision() && m_streak->day == *today
        && m_streak->calendar == calendar) {
        return m_streak->streak;
    }
    // A history that cannot be read counts as no sessions: streak 0.
    const auto read = m_history.allSessions();
    const QList<PostureSession> sessions = read.value_or(QList<PostureSession>{});
    const StreakInfo streak = StreakInfo::posture(
        std::span<const PostureSession>(sessions.constData(), std::size_t(sessions.size())), now, calendar);
    // A failed read is not remembered: the next snapshot tries again.
    if (today && read) {
        m_streak = StreakCache{m_history.revision(), *today, calendar, streak};
    } else {
        m_streak.reset();
    }
    return streak;
}

std::optional<double> SharedStateController::sessionQuality() const
{
    const double good = m_session.goodPostureDuration();
    const double total = good + m_session.poorPostureDuration();
    if (!(total > 1.0)) {
        return std::nullopt;
    }
    return PostureFormat::knownValue(std::round(good / total * 1000.0) / 1000.0);
}

void SharedStateController::publish(bool force)
{
    if (!force && !m_session.isMonitoring()) {
        return;
    }
    const SharedSnapshot snapshot = makeSnapshot();
    const Date now = m_scheduler.now();

    if (m_lastPublished) {
        // The date alone never counts as a change.
        SharedSnapshot previous = *m_lastPublished;
        previous.date = snapshot.date;
        if (previous == snapshot) {
            if (m_session.isMonitoring() && now.secondsSince(m_lastSavedAt) >= resaveInterval) {
                m_lastSavedAt = now;
                m_store.save(snapshot);
            }
            return;
        }
    }
    m_lastPublished = snapshot;
    m_lastSavedAt = now;
    m_store.save(snapshot);

    const double elapsed = now.secondsSince(m_lastReloadAt);
    if (!(elapsed < minimumReloadInterval)) {
        reloadWidgetsNow();
        return;
    }
    if (m_pendingReload.isPending()) {
        // It reloads whatever was saved last.
        return;
    }
    // A wall clock set back makes `elapsed` negative; the wait still never exceeds the interval.
    const double wait = std::min(minimumReloadInterval - elapsed, minimumReloadInterval);
    m_pendingReload = m_scheduler.schedule(seconds(wait), this, [this] { reloadWidgetsNow(); });
}

void SharedStateController::reloadWidgetsNow()
{
    m_pendingReload.cancel();
    m_pendingReload = {};
    m_lastReloadAt = m_scheduler.now();
    if (m_reloadTimelines) {
        m_reloadTimelines();
    }
}

void SharedStateController::start()
{
    stopRefreshing();
    m_liveTask = m_scheduler.schedule(seconds(refreshInterval), this, [this] { refreshStep(); });
}

void SharedStateController::refreshStep()
{
    publish(false);
    m_liveTask = m_scheduler.schedule(seconds(refreshInterval), this, [this] { refreshStep(); });
}

void SharedStateController::stopRefreshing()
{
    m_liveTask.cancel();
    m_liveTask = {};
}

void SharedStateController::observeChanges()
{
    // A burst of changes (a stop sets several fields and saves the session) makes one forced
    // publish on the next turn, when all of them have been applied.
    const auto changed = [this] {
        if (!m_finished && !m_changePublish.isPending()) {
            m_changePublish = m_scheduler.schedule(std::chrono::nanoseconds::zero(), this, [this] { publish(true); });
        }
    };
    m_session.observeLiveState(this, changed);
    connect(&m_history, &HistoryStore::revisionChanged, this, changed);
}

} // namespace stelvane
