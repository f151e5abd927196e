#pragma once

#include "app/storage/SessionFetch.h"
#include "app/storage/SqlDatabase.h"
#include "app/storage/StoreError.h"

#include <QHash>
#include <QSet>

#include <expected>
#include <vector>

namespace stelvane {

// The unit of work over the session store. Inserts and deletes stay pending until save();
// fetches already see them. A save that fails writes nothing and keeps every change pending,
// so the next save tries them again and nothing is lost.
class ModelContext {
public:
    explicit ModelContext(SqlDatabase database);

    // Returns the record's key (negative until it is saved; it stays valid afterwards).
    qint64 insert(PostureSession session);
    // A pending insert is simply dropped; a saved row is deleted on the next save.
    void remove(qint64 key);
    bool hasChanges() const;

    std::expected<std::vector<StoredSession>, StoreError> fetch(const SessionFetch& request);

    // Writes every pending change in one transaction.
    std::expected<void, StoreError> save();
    // Discards every pending change.
    void rollback();
    // Discards only these pending inserts and keeps every other change.
    void discardInserts(const std::vector<qint64>& keys);

    // The connection itself, for schema checks and for tests that make writes fail.
    SqlDatabase& database() { return m_database; }

private:
    qint64 savedKey(qint64 key) const;

    SqlDatabase m_database;
    std::vector<StoredSession> m_pendingInserts;
    QSet<qint64> m_pendingDeletes;
    // Keys handed out before a save, mapped to the rows they became.
    QHash<qint64, qint64> m_savedKeys;
    qint64 m_lastTemporaryKey = 0;
};

} // namespace stelvane
