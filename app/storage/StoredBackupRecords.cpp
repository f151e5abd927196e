#include "app/storage/StoredBackupRecords.h"

#include "app/storage/HistoryStore.h"
#include "app/storage/SessionTable.h"
#include "app/storage/SqlDatabase.h"

namespace stelvane {

std::expected<QHash<QUuid, SessionBackupRecord>, SessionBackupError> StoredBackupRecords::read(const QString& storeFile)
{
    auto database = SqlDatabase::open(storeFile, SqlDatabase::OpenMode::readOnly);
    if (!database) {
        return std::unexpected(SessionBackupError::saveFailed(database.error().message));
    }
    auto rows = SessionTable::fetch(*database, SessionFetch::all());
    if (!rows) {
        return std::unexpected(SessionBackupError::saveFailed(rows.error().message));
    }
    QList<PostureSession> sessions;
    sessions.reserve(static_cast<qsizetype>(rows->size()));
    for (StoredSession& row : *rows) {
        sessions.append(std::move(row.session));
    }
    rows->clear();
    QHash<QUuid, SessionBackupRecord> existing;
    const QList<PostureSession> unique = HistoryStore::uniqueSessions(sessions);
    existing.reserve(unique.size());
    for (const PostureSession& session : unique) {
        existing.insert(session.id, SessionBackupRecord::fromSession(session));
    }
    return existing;
}

} // namespace stelvane
