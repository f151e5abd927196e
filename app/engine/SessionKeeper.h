#pragma once

#include "app/foundation/Scheduler.h"
#include "app/storage/RunningSessionRecord.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace stelvane {

class HistoryStore;
class MacSessionManager;

// Keeps what the store does not hold yet, so that neither a crash nor a save that fails up to
// quitting loses a session. While a session runs, the running-session record is rewritten
// every minute (and at every pause, which may be the machine going to sleep) with the record
// its stop would save then, beside the finished sessions whose save failed; it is removed once
// the store holds everything. While a failed save leaves changes waiting, the save is tried
// again every minute, and once more at quitting (finish), after which what still could not be
// saved stays in the record for the next start.
//
// The record is written only when what it holds changed, so a paused session costs nothing.
// When it cannot be written, keepingFailure says why until a write works again or nothing
// needs keeping: what the store lacks is then lost if the program ends.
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

    // Why the latest write of the record failed; none while writes work or nothing needs one.
    const std::optional<RunningSessionRecord::WriteFailure>& keepingFailure() const { return m_keepingFailure; }

Q_SIGNALS:
    void keepingFailureChanged();

private:
    // Tries a failed save again when changes wait for one.
    void retrySave();
    // Writes the record with what the store lacks now, or removes it when that is nothing.
    void keep();
    void setKeepingFailure(const std::optional<RunningSessionRecord::WriteFailure>& failure);
    // Logs the first failure of a run of them, and the first success after one.
    void noteOutcome(const std::optional<QString>& failure);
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
    std::optional<RunningSessionRecord::WriteFailure> m_keepingFailure;
    // How many unsaved sessions the record has no room for, as last logged.
    qsizetype m_leftOut = 0;
    // The record is there, as the latest write that worked left it.
    bool m_recordInPlace = false;
    bool m_finished = false;
};

} // namespace stelvane
