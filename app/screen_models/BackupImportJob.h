#pragma once

#include "app/storage/SessionBackupError.h"
#include "app/storage/SessionBackupRecord.h"
#include "app/storage/SessionImportOutcome.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>

namespace stelvane {

class HistoryStore;

// The two halves of a backup import around the thread hop. `check` runs on a worker: it reads
// the file (within the backup size limit), then decodes it and plans it against what the
// history holds. `recheck` runs on the main thread just before the plan is applied: a session
// stored meanwhile under an identifier the plan would insert turns that record into a
// duplicate, so nothing is ever stored twice.
class BackupImportJob {
public:
    using Records = QHash<QUuid, SessionBackupRecord>;
    using Plan = SessionImportOutcome::Plan;

    // What the plan is made against: the store's file, read on the worker through a
    // read-only connection of its own, or (for a store in memory) the records the main thread
    // read and hands over.
    BackupImportJob(QString backupFile, QString storeFile);
    BackupImportJob(QString backupFile, std::expected<Records, SessionBackupError> stored);

    // Worker thread. `checking` is called once the file is read and the check begins.
    std::expected<Plan, SessionBackupError> check(const std::function<void()>& checking);

    // Main thread.
    static std::expected<void, SessionBackupError> recheck(HistoryStore& history, Plan& plan);

private:
    QString m_backupFile;
    std::optional<QString> m_storeFile;
    std::expected<Records, SessionBackupError> m_stored;
};

} // namespace stelvane
