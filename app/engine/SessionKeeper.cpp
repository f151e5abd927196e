#include "app/engine/SessionKeeper.h"

#include "app/engine/MacSessionManager.h"
#include "app/foundation/Logging.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/RunningSessionRecord.h"

#include <algorithm>

namespace stelvane {

SessionKeeper::SessionKeeper(MacSessionManager& session, HistoryStore& history, Scheduler& scheduler,
    const RunningSessionRecord* record, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_history(history)
    , m_scheduler(scheduler)
    , m_record(record)
{
    // A start keeps what waits for a save; a stop or a discard leaves only that, and the
    // record goes once the store holds everything.
    connect(&m_session, &MacSessionManager::isMonitoringChanged, this, [this] {
        keep();
        rearm();
    });
    // A pause may be the machine going to sleep, from which it may never wake.
    connect(&m_session, &MacSessionManager::pauseReasonChanged, this, [this] {
        if (m_session.pauseReason()) {
            keep();
        }
    });
    connect(&m_history, &HistoryStore::lastSaveFailedChanged, this, &SessionKeeper::rearm);
    // Deleting the history takes unsaved sessions with it; they must not come back at the next
    // start. (A running session's own save is followed by the stop's keeping.)
    connect(&m_history, &HistoryStore::revisionChanged, this, [this] {
        if (!m_session.isMonitoring()) {
            keep();
        }
    });
    // Sessions a failed start-up save left pending are retried from the first minute.
    rearm();
}

bool SessionKeeper::isNeeded() const
{
    if (m_finished) {
        return false;
    }
    const bool keepsSession = m_record && m_session.isMonitoring();
    const bool retries = m_history.lastSaveFailed() && m_history.hasUnsavedChanges();
    return keepsSession || retries;
}

void SessionKeeper::rearm()
{
    if (!isNeeded()) {
        m_task.cancel();
        m_task = {};
        return;
    }
    if (m_task.isPending()) {
        return;
    }
    m_task = m_scheduler.schedule(interval, this, [this] {
        m_task = {};
        retrySave();
        keep();
        rearm();
    });
}

void SessionKeeper::retrySave()
{
    if (!m_history.lastSaveFailed() || !m_history.hasUnsavedChanges()) {
        return;
    }
    qCInfo(lcPersistence) << "Trying the failed save of the history again";
    m_history.save();
    if (!m_history.lastSaveFailed()) {
        qCInfo(lcPersistence) << "The history was saved";
    }
}

void SessionKeeper::keep()
{
    if (!m_record || m_finished) {
        return;
    }
    RunningSessionRecord::Kept kept{.keptAt = m_scheduler.now(), .running = {}, .unsaved = m_history.unsavedSessions()};
    if (auto running = m_session.currentRecord()) {
        // During the stop's own save the record is pending already.
        const bool pending = std::ranges::any_of(
            kept.unsaved, [&running](const PostureSession& session) { return session.id == running->id; });
        if (!pending) {
            kept.running = std::move(running);
        }
    }
    const auto done = kept.isEmpty() ? m_record->remove() : m_record->write(kept);
    if (!done) {
        if (!m_keepingFailed) {
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("Keeping the running-session record failed: %1").arg(done.error());
        }
        m_keepingFailed = true;
        return;
    }
    if (m_keepingFailed) {
        qCInfo(lcPersistence) << "Keeping the running-session record works again";
        m_keepingFailed = false;
    }
    if (kept.running) {
        qCDebug(lcSession).noquote() << QStringLiteral("Session kept: %1 s monitored, %2 nudges")
                                            .arg(kept.running->totalDuration(), 0, 'f', 0)
                                            .arg(kept.running->warningCount);
    }
}

void SessionKeeper::finish()
{
    if (m_finished) {
        return;
    }
    retrySave();
    if (m_record && !m_history.unsavedSessions().isEmpty()) {
        qCWarning(lcPersistence) << "Quitting with unsaved sessions; they are kept for the next start";
    }
    keep();
    m_finished = true;
    m_task.cancel();
    m_task = {};
}

} // namespace stelvane
