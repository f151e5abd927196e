#pragma once

#include "app/storage/SessionFetch.h"
#include "app/storage/SqlDatabase.h"
#include "app/storage/StoreError.h"

#include <QDeadlineTimer>
#include <QSet>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace stelvane {

// The unit of work over the session store. Inserts and deletes stay pending until save();
// fetches already see them. A save that fails writes nothing and keeps every change pending,
// so the next save tries them again and nothing is lost.
class ModelContext {
public:
    explicit ModelContext(SqlDatabase database);
    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;
    // An open batch is rolled back.
    ~ModelContext();

    // Returns the record's temporary key (negative), good until a save commits the record;
    // afterwards its row is reached through a fetch, which gives the stored key.
    qint64 insert(PostureSession session);
    // A pending insert is simply dropped; a stored row is deleted on the next save. A
    // temporary key whose record was saved or discarded names nothing and is ignored.
    void remove(qint64 key);
    bool hasChanges() const;
    // The records inserted since the last save that worked, in the order of insertion.
    QList<PostureSession> pendingInserts() const;

    std::expected<std::vector<StoredSession>, StoreError> fetch(const SessionFetch& request);
    // The sessions a fetch gives, without their keys; read straight from the store while
    // nothing is pending.
    std::expected<QList<PostureSession>, StoreError> fetchSessions(const SessionFetch& request);
    // The store's change stamp while nothing is pending and no batch is open; none while
    // something is. Two equal stamps mean every fetch between them answers the same.
    std::expected<std::optional<SqlDatabase::ChangeStamp>, StoreError> settledStamp();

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
    // A large insert written a slice at a time, so that the thread writing it can do other
    // work between slices. The batch is one transaction that holds the store's write lock
    // from beginBatch to its end: every record of it is stored, or none. While it is open,
    // fetches and the earlier-session figures leave its rows out, and a save first writes the
    // rest of the batch and commits it, so another change never waits behind it or is undone
    // with it. (Over a file, the commit of a long transaction whose pages were written to the
    // log in between still costs a pass over all of it: a large import into a file store is
    // written by a connection of its own off the main thread instead, see SessionImportBatch.)
    struct BatchRecords {
        std::size_t count = 0;
        std::function<PostureSession(std::size_t)> recordAt;
    };
    // Takes the write lock, then asks `records` what to write; it may read through this
    // context and sees everything stored, since nothing else can be stored until the batch
    // ends. Fails, writing nothing, when a batch is open already, the lock cannot be taken or
    // `records` fails.
    std::expected<void, StoreError> beginBatch(const std::function<std::expected<BatchRecords, StoreError>()>& records);
    // Writes the open batch's next records until `deadline` expires (at least one a call) and
    // commits after the last; true once committed, false while some remain. A batch that
    // fails is rolled back and its error returned. When a save ended the batch meanwhile,
    // answers how that went.
    std::expected<bool, StoreError> continueBatch(QDeadlineTimer deadline);
    // Writes the rest of an open batch and commits it now, as a save does first; answers how
    // that went (success when no batch was open).
    std::expected<void, StoreError> finishBatch();
    // Rolls an open batch back: none of its records stays.
    void abandonBatch();
    bool hasOpenBatch() const { return m_batch != nullptr; }

    // Discards every pending change.
    void rollback();
    // Discards only these pending inserts and keeps every other change.
    void discardInserts(const std::vector<qint64>& keys);

    // The connection itself, for schema checks and for tests that make writes fail.
    SqlDatabase& database() { return m_database; }

private:
    struct EarlierTally;
    struct Batch;
    std::expected<bool, StoreError> writeBatch(QDeadlineTimer deadline);
    // The sessions the stored figures leave out: the pending inserts, or every earlier session
    // while deletes are pending (then `complete`).
    std::expected<EarlierTally, StoreError> tallyEarlier(Date date, const QUuid& excluded);

    // Nothing pending and no batch open: a fetch is what the store holds.
    bool isSettled() const { return m_pendingInserts.empty() && m_pendingDeletes.isEmpty() && !m_batch; }

    SqlDatabase m_database;
    std::vector<StoredSession> m_pendingInserts;
    QSet<qint64> m_pendingDeletes;
    qint64 m_lastTemporaryKey = 0;
    std::unique_ptr<Batch> m_batch;
    // How a batch that a save finished ended, until continueBatch tells its owner.
    std::optional<std::expected<void, StoreError>> m_finishedBatch;
};

} // namespace stelvane
