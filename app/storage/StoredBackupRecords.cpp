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
    // One session at a time: only its decoded series is kept, never every stored series
    // beside the backup that the worker holds.
    QHash<QUuid, SessionBackupRecord> existing;
    // The copy kept for each identifier, without its series, to rank later copies against.
    QHash<QUuid, PostureSession> kept;
    auto visited = SessionTable::visitSessions(*database, SessionFetch::all(), [&](PostureSession session) {
        if (const auto found = kept.constFind(session.id);
            found != kept.cend() && !HistoryStore::outranks(session, *found)) {
            return;
        }
        existing.insert(session.id, SessionBackupRecord::fromSession(session));
        session.sampleSeriesData = QByteArray();
        kept.insert(session.id, std::move(session));
    });
    if (!visited) {
        return std::unexpected(SessionBackupError::saveFailed(visited.error().message));
    }
    return existing;
}

} // namespace stelvane
