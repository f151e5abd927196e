#pragma once

#include "app/storage/SessionBackupError.h"
#include "app/storage/SessionImportOutcome.h"

#include <QDeadlineTimer>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace stelvane {

class HistoryStore;

// A planned import written into the history a slice at a time (HistoryStore's insert batch),
// for the main thread, which must keep its event loop turning. With the store's write lock
// held, the plan is first checked again against what is stored: a record whose identifier was
// stored after the plan was made becomes a duplicate, its conflict judged against the stored
// copy, so nothing is ever stored twice. Then every planned session is stored, or none.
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

    // Copies into the store's file the write-ahead log that a finished batch leaves, through a
    // connection of its own, so that the main thread's next save does not have to. Touches
    // nothing but the file: runs on any thread. A failure leaves the copying to a later save.
    static void checkpoint(const QString& storeFile);

private:
    SessionImportBatch(HistoryStore& history, SessionImportOutcome::Plan plan);

    HistoryStore& m_history;
    SessionImportOutcome::Plan m_plan;
    qsizetype m_planned = 0;
    bool m_open = false;
};

} // namespace stelvane
