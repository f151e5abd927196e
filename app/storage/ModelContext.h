#pragma once

#include "app/storage/SessionFetch.h"
#include "app/storage/SqlDatabase.h"
#include "app/storage/StoreError.h"

#include <QSet>

#include <expected>
#include <functional>
#include <vector>

namespace stelvane {

// The unit of work over the session store. Inserts and deletes stay pending until save();
// fetches already see them. A save that fails writes nothing and keeps every change pending,
// so the next save tries them again and nothing is lost.
class ModelContext {
public:
    explicit ModelContext(SqlDatabase database);

    // Returns the record's temporary key (negative), good until a save commits the record;
    // afterwards its row is reached through a fetch, which gives the stored key.
    qint64 insert(PostureSession session);
    // A pending insert is simply dropped; a stored row is deleted on the next save. A
    // temporary key whose record was saved or discarded names nothing and is ignored.
    void remove(qint64 key);
    bool hasChanges() const;

    std::expected<std::vector<StoredSession>, StoreError> fetch(const SessionFetch& request);

    // Over the sessions that started before `date` other than those with identifier `excluded`,
    // as a fetch sees them (pending inserts count, pending deletes do not): how many there
    // are, and the longest good streak among them (0 when there are none). Each is one
    // aggregate query over the summary index; while deletes are pending, the earlier rows of
    // that index are read instead, so the deleted ones can be left out.
    std::expected<qint64, StoreError> countEarlier(Date date, const QUuid& excluded);
    std::expected<double, StoreError> longestGoodStreakEarlier(Date date, const QUuid& excluded);

    // Writes every pending change in one transaction.
    std::expected<void, StoreError> save();
    // The same, with `count` more records written after the pending ones in that transaction,
    // each made by `recordAt` only as its row is written: a large batch is never held whole.
    // These records are never pending; when the save fails none of them stays, nothing is
    // written and the pending changes stay pending.
    std::expected<void, StoreError> save(std::size_t count, const std::function<PostureSession(std::size_t)>& recordAt);
    // Discards every pending change.
    void rollback();
    // Discards only these pending inserts and keeps every other change.
    void discardInserts(const std::vector<qint64>& keys);

    // The connection itself, for schema checks and for tests that make writes fail.
    SqlDatabase& database() { return m_database; }

private:
    struct EarlierTally;
    // The sessions the stored figures leave out: the pending inserts, or every earlier session
    // while deletes are pending (then `complete`).
    std::expected<EarlierTally, StoreError> tallyEarlier(Date date, const QUuid& excluded);

    SqlDatabase m_database;
    std::vector<StoredSession> m_pendingInserts;
    QSet<qint64> m_pendingDeletes;
    qint64 m_lastTemporaryKey = 0;
};

} // namespace stelvane
