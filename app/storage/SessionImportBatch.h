#pragma once

#include "app/storage/SessionBackupError.h"
#include "app/storage/SessionImportOutcome.h"

#include <QDeadlineTimer>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace stelvane {

class HistoryStore;

// Writing a planned import into the history without holding up the main thread, in one of two
// ways: through a connection of its own to the store's file, in one go on a worker thread
// (`write`), or, for a store with no file, a slice at a time on the main thread through
// HistoryStore's insert batch. Either way, with the store's write lock held, the plan is first
// checked again against what is stored: a record whose identifier was stored after the plan
// was made becomes a duplicate, its conflict judged against the stored copy, so nothing is
// ever stored twice. Then every planned session is stored, or none.
class SessionImportBatch {
public:
    // saveFailed when the lock cannot be taken or the history cannot be read; nothing is
    // written then.
    static std::expected<std::unique_ptr<SessionImportBatch>, SessionBackupError> begin(
        HistoryStore& history, SessionImportOutcome::Plan plan);

    SessionImportBatch(const SessionImportBatch&) = delete;
    SessionImportBatch& operator=(const SessionImportBatch&) = delete;
    // An unfinished batch is rolled back.
    ~SessionImportBatch();

    // Writes sessions until `deadline` expires (at least one a call); the outcome once every
    // one is stored, nothing while some remain. saveFailed when the batch fails: none of its
    // sessions is stored.
    std::expected<std::optional<SessionImportOutcome>, SessionBackupError> writeSome(QDeadlineTimer deadline);

    // The whole plan in one transaction of a connection of its own to `storeFile`; touches
    // nothing but the file, so it runs on any thread. The history's owner then moves its
    // revision. The history holds its saves meanwhile (HistoryStore::beginExternalWrite), so
    // the main thread never waits for this lock. saveFailed when the store cannot be opened,
    // read or written, or when `stillWanted` (asked before each session and before the
    // commit) says no; nothing is stored then. The commit leaves the log as it is, for the
    // caller to copy back into the store (WalCheckpointer::checkpointNow) when the outcome is
    // on its way.
    static std::expected<SessionImportOutcome, SessionBackupError> write(
        const QString& storeFile, SessionImportOutcome::Plan plan, const std::function<bool()>& stillWanted);

private:
    SessionImportBatch(HistoryStore& history, SessionImportOutcome::Plan plan);

    HistoryStore& m_history;
    SessionImportOutcome::Plan m_plan;
    qsizetype m_planned = 0;
    bool m_open = false;
};

} // namespace stelvane
