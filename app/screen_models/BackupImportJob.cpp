#include "app/screen_models/BackupImportJob.h"

#include "app/storage/HistoryStore.h"
#include "app/storage/SessionBackupDocument.h"
#include "app/storage/SessionBackupTransfer.h"
#include "app/storage/StoredBackupRecords.h"

#include <QSet>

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

std::expected<void, SessionBackupError> BackupImportJob::recheck(HistoryStore& history, Plan& plan)
{
    if (plan.toInsert.isEmpty()) {
        return {};
    }
    // The summary index alone tells which identifiers are stored now.
    const auto stored = history.allSessions(SessionFetch::Series::omitted);
    if (!stored) {
        return std::unexpected(SessionBackupError::saveFailed(stored.error().message));
    }
    QSet<QUuid> ids;
    ids.reserve(stored->size());
    for (const PostureSession& session : *stored) {
        ids.insert(session.id);
    }
    QList<SessionBackupRecord> keep;
    keep.reserve(plan.toInsert.size());
    for (SessionBackupRecord& record : plan.toInsert) {
        if (!ids.contains(record.id)) {
            keep.append(std::move(record));
            continue;
        }
        // Arrived meanwhile: counted as the plan counts a duplicate, conflict included.
        Records arrived;
        if (const auto session = history.session(record.id)) {
            arrived.insert(record.id, SessionBackupRecord::fromSession(*session));
        }
        const Plan late = SessionImportOutcome::plan({record}, arrived);
        plan.duplicates += 1;
        plan.conflicts += late.conflicts;
    }
    plan.toInsert = std::move(keep);
    return {};
}

} // namespace stelvane
