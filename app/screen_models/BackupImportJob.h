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

// The worker's half of a backup import: it reads the file (within the backup size limit), then
// decodes it and plans it against what the history holds. The main thread then applies the
// plan through SessionImportBatch, which checks it again against what is stored by then.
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

private:
    QString m_backupFile;
    std::optional<QString> m_storeFile;
    std::expected<Records, SessionBackupError> m_stored;
};

} // namespace stelvane
