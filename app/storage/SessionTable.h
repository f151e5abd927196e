#pragma once

#include "app/storage/SessionFetch.h"
#include "app/storage/SqlDatabase.h"
#include "app/storage/StoreError.h"

#include <QSet>

#include <expected>
#include <functional>
#include <vector>

namespace stelvane {

// The ZPOSTURESESSION table: one row per session, with Z_PK as the row's key, Z_ENT and Z_OPT
// kept for stores made by earlier releases, and one Z-prefixed column per field. Identifiers
// are 16-byte blobs, dates REAL seconds since 2001. The only place that knows the columns.
namespace SessionTable {

// Creates the table and its indexes when missing, and adds columns that an older store lacks
// (existing rows read the column's default).
std::expected<void, StoreError> prepareSchema(SqlDatabase& database);

std::expected<qint64, StoreError> rowCount(SqlDatabase& database);
// Whether the table holds a row at all, without counting them.
std::expected<bool, StoreError> holdsAnyRow(SqlDatabase& database);

// Newest start first. Without the series the query reads only the summary index.
std::expected<std::vector<StoredSession>, StoreError> fetch(SqlDatabase& database, const SessionFetch& request);
// The same rows' sessions alone, without their keys.
std::expected<QList<PostureSession>, StoreError> fetchSessions(SqlDatabase& database, const SessionFetch& request);
// The same sessions handed to `visit` one at a time as they are read, for a caller that keeps
// less of each than its row (a long history's series are never all in memory at once).
std::expected<void, StoreError> visitSessions(
    SqlDatabase& database, const SessionFetch& request, const std::function<void(PostureSession)>& visit);

// Over the rows that started before `date` and whose identifier is not `excluded`, read from
// the summary index alone (never the series): how many there are, and the longest good streak
// among them in seconds (0 when there are none).
std::expected<qint64, StoreError> countEarlier(SqlDatabase& database, Date date, const QUuid& excluded);
std::expected<double, StoreError> longestGoodStreakEarlier(SqlDatabase& database, Date date, const QUuid& excluded);

// The statement that inserts one session; valid as long as the connection.
std::expected<SqlStatement, StoreError> prepareInsertion(SqlDatabase& database);
// Inserts one session with a statement from prepareInsertion; returns the new row's key.
std::expected<qint64, StoreError> insert(SqlDatabase& database, SqlStatement& insertion, const PostureSession& session);

// Deletes the rows with the given keys, then inserts `insertionCount` records in order, each
// made by `insertionAt` just before its row is written (so a large batch is never held whole);
// returns the keys of the new rows. Runs inside the caller's transaction.
std::expected<std::vector<qint64>, StoreError> write(SqlDatabase& database, const QSet<qint64>& deletedKeys,
    std::size_t insertionCount, const std::function<PostureSession(std::size_t)>& insertionAt);

} // namespace SessionTable
} // namespace stelvane
