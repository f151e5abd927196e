#include "app/screen_models/BackupImportJob.h"

#include "app/storage/SessionBackupDocument.h"
#include "app/storage/SessionBackupTransfer.h"
#include "app/storage/StoredBackupRecords.h"

namespace stelvane {

BackupImportJob::BackupImportJob(QString backupFile, QString storeFile)
    : m_backupFile(std::move(backupFile))
    , m_storeFile(std::move(storeFile))
{
}

BackupImportJob::BackupImportJob(QString backupFile, std::expected<Records, SessionBackupError> stored)
    : m_backupFile(std::move(backupFile))
    , m_stored(std::move(stored))
{
}

std::expected<BackupImportJob::Plan, SessionBackupError> BackupImportJob::check(const std::function<void()>& checking)
{
    auto data = SessionBackupTransfer::readFile(m_backupFile);
    if (!data) {
        return std::unexpected(data.error());
    }
    checking();
    if (m_storeFile) {
        m_stored = StoredBackupRecords::read(*m_storeFile);
    }
    if (!m_stored) {
        // A file that is no backup says so first, as when it is checked alone; only a good
        // file meets the history that could not be read.
        if (auto alone = SessionBackupDocument::decodeAndPlan(*data, Records{}); !alone) {
            return std::unexpected(alone.error());
        }
        return std::unexpected(m_stored.error());
    }
    auto plan = SessionBackupDocument::decodeAndPlan(*data, *m_stored);
    m_stored = Records{};
    return plan;
}

} // namespace stelvane
