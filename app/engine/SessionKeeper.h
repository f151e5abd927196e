#pragma once

#include "app/foundation/Scheduler.h"

#include <QObject>

#include <chrono>

namespace stelvane {

class HistoryStore;
class MacSessionManager;
class RunningSessionRecord;

// Keeps what the store does not hold yet, so that neither a crash nor a save that fails up to
// quitting loses a session. While a session runs, the running-session record is rewritten
// every minute (and at every pause, which may be the machine going to sleep) with the record
// its stop would save then, beside the finished sessions whose save failed; it is removed once
// the store holds everything. While a failed save leaves changes waiting, the save is tried
// again every minute, and once more at quitting (finish), after which what still could not be
// saved stays in the record for the next start.
//
// Without a record (a store in memory, a test host, the screenshot mode) only the retries run.
// Main thread only; the session manager, the history store and the scheduler must outlive it.
class SessionKeeper final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds interval{60};

    // `record` may be null; when given it must outlive the keeper.
    SessionKeeper(MacSessionManager& session, HistoryStore& history, Scheduler& scheduler,
        const RunningSessionRecord* record, QObject* parent = nullptr);

    // At quitting, after the session has stopped: a failed save is tried once more, and the
    // record is left holding exactly what the store still lacks (or removed). Nothing runs
    // after it.
    void finish();

private:
    // Tries a failed save again when changes wait for one.
    void retrySave();
    // Writes the record with what the store lacks now, or removes it when that is nothing.
    void keep();
    // Runs the minute's work when it is due, and stops the timer when nothing needs it.
    void rearm();
    bool isNeeded() const;

    MacSessionManager& m_session;
    HistoryStore& m_history;
    Scheduler& m_scheduler;
    const RunningSessionRecord* m_record = nullptr;
    TaskHandle m_task;
    // The last write or removal failed; the next one that works says so.
    bool m_keepingFailed = false;
    bool m_finished = false;
};

} // namespace stelvane
