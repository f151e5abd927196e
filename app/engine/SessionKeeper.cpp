#include "app/engine/SessionKeeper.h"

#include "app/engine/MacSessionManager.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/RunningSessionRecord.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace stelvane {

SessionKeeper::SessionKeeper(MacSessionManager& session, HistoryStore& history, Scheduler& scheduler,
    const RunningSessionRecord* record, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_history(history)
    , m_scheduler(scheduler)
    , m_record(record)
    // A record the start could not move into the store is still there.
    , m_recordInPlace(record && QFile::exists(record->path()))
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
    if (kept.isEmpty()) {
        // Nothing is at risk any more, whether or not the removal works.
        setKeepingFailure(std::nullopt);
        m_leftOut = 0;
        const auto removed = m_record->remove();
        noteOutcome(removed ? std::nullopt : std::optional(removed.error()));
        m_recordInPlace = m_recordInPlace && !removed;
        return;
    }
    const auto written = m_record->write(kept);
    if (!written) {
        noteOutcome(written.error().description);
        setKeepingFailure(written.error());
        return;
    }
    noteOutcome(std::nullopt);
    setKeepingFailure(std::nullopt);
    m_recordInPlace = true;
    if (std::exchange(m_leftOut, written->leftOut) != written->leftOut && written->leftOut > 0) {
        qCWarning(lcPersistence).noquote() << QStringLiteral(
            "%1 unsaved session(s), the oldest, do not fit in the running-session record; they wait for the next save")
                                                  .arg(written->leftOut);
    }
    if (kept.running && !written->unchanged) {
        qCDebug(lcSession).noquote() << QStringLiteral("Session kept: %1 s monitored, %2 nudges")
                                            .arg(kept.running->totalDuration(), 0, 'f', 0)
                                            .arg(kept.running->warningCount);
    }
}

void SessionKeeper::noteOutcome(const std::optional<QString>& failure)
{
    if (failure) {
        if (!m_keepingFailed) {
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("Keeping the running-session record failed: %1").arg(*failure);
        }
        m_keepingFailed = true;
    } else if (std::exchange(m_keepingFailed, false)) {
        qCInfo(lcPersistence) << "Keeping the running-session record works again";
    }
}

void SessionKeeper::setKeepingFailure(const std::optional<RunningSessionRecord::WriteFailure>& failure)
{
    if (assignIfChanged(m_keepingFailure, failure)) {
        Q_EMIT keepingFailureChanged();
    }
}

void SessionKeeper::finish()
{
    if (m_finished) {
        return;
    }
    retrySave();
    keep();
    // Said once the last write is done, as it went.
    const qsizetype unsaved = m_history.unsavedSessions().size();
    if (m_record && unsaved > 0) {
        if (m_keepingFailure) {
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("Quitting with %1 unsaved session(s) that could not be kept (%2); %3")
                       .arg(unsaved)
                       .arg(m_keepingFailure->description,
                           m_recordInPlace ? QStringLiteral("the record holds only what an earlier write kept")
                                           : QStringLiteral("they are lost"));
        } else if (m_leftOut > 0) {
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("Quitting with %1 unsaved session(s); %2 are kept for the next start, the %3 "
                                  "oldest did not fit and are lost")
                       .arg(unsaved)
                       .arg(unsaved - m_leftOut)
                       .arg(m_leftOut);
        } else {
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("Quitting with %1 unsaved session(s); they are kept for the next start").arg(unsaved);
        }
    }
    m_finished = true;
    m_task.cancel();
    m_task = {};
}

} // namespace stelvane
