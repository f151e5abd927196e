/*
 * Holds inserts and deletes in memory over one SQLite connection, merges them into what is read
 * meanwhile, and writes them in a single transaction on save. A large insert goes around that list
 * as a batch: beginBatch opens a transaction, repeated continueBatch calls write slices of it, and
 * the call that writes the last record commits. Both paths share the connection, so a save with
 * something to write first finishes an open batch and leaves the outcome for the next
 * continueBatch.
 */
#include "app/storage/ModelContext.h"

#include "app/storage/SessionTable.h"
#include "app/storage/SqlTransaction.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace stelvane {

// Declared before anything that uses the connection inside the transaction, so that on
// destruction the statement goes first and then the transaction rolls back.
struct ModelContext::Batch {
    SqlTransaction transaction;
    SqlStatement insertion;
    BatchRecords records;
    std::size_t next = 0;
    // Keys of the rows written so far. This connection sees its own uncommitted rows, so fetch
    // needs these to leave them out.
    QSet<qint64> keys;
};

ModelContext::ModelContext(SqlDatabase database)
    : m_database(std::move(database))
{
}

// Defined here because deleting m_batch needs the complete Batch type. Members go in reverse
// order, so an open batch rolls back while m_database is still there.
ModelContext::~ModelContext() = default;

qint64 ModelContext::insert(PostureSession session)
{
    // Counts down from -1 and is never reset, not even by save or rollback, so an old key cannot
    // come to name a newer record.
    const qint64 key = --m_lastTemporaryKey;
    m_pendingInserts.push_back(StoredSession{key, std::move(session)});
    return key;
}

void ModelContext::remove(qint64 key)
{
    const auto pending = std::ranges::find(m_pendingInserts, key, &StoredSession::key);
    if (pending != m_pendingInserts.end()) {
        m_pendingInserts.erase(pending);
        return;
    }
    // Keys handed out so far run from -1 down to m_lastTemporaryKey. After three inserts, -2 with
    // no pending record is ignored, while 17 or -4 is queued as a stored row's key.
    const bool temporary = key < 0 && key >= m_lastTemporaryKey;
    if (!temporary) {
        m_pendingDeletes.insert(key);
    }
}

// An open batch does not count as a change, so a plain save() with nothing pending returns early
// and leaves the batch open.
bool ModelContext::hasChanges() const
{
    return !m_pendingInserts.empty() || !m_pendingDeletes.isEmpty();
}

QList<PostureSession> ModelContext::pendingInserts() const
{
    QList<PostureSession> sessions;
    sessions.reserve(static_cast<qsizetype>(m_pendingInserts.size()));
    for (const StoredSession& pending : m_pendingInserts) {
        sessions.append(pending.session);
    }
    return sessions;
}

std::expected<QList<PostureSession>, StoreError> ModelContext::fetchSessions(const SessionFetch& request)
{
    if (isSettled()) {
        return SessionTable::fetchSessions(m_database, request);
    }
    auto stored = fetch(request);
    if (!stored) {
        return std::unexpected(stored.error());
    }
    QList<PostureSession> sessions;
    sessions.reserve(static_cast<qsizetype>(stored->size()));
    for (StoredSession& row : *stored) {
        sessions.append(std::move(row.session));
    }
    return sessions;
}

std::expected<std::optional<SqlDatabase::ChangeStamp>, StoreError> ModelContext::settledStamp()
{
    if (!isSettled()) {
        return std::nullopt;
    }
    auto stamp = m_database.changeStamp();
    if (!stamp) {
        return std::unexpected(stamp.error());
    }
    return *stamp;
}

std::expected<std::vector<StoredSession>, StoreError> ModelContext::fetch(const SessionFetch& request)
{
    auto stored = SessionTable::fetch(m_database, request);
    if (!stored) {
        return stored;
    }
    if (!m_pendingDeletes.isEmpty() || m_batch) {
        std::erase_if(*stored, [this](const StoredSession& row) {
            return m_pendingDeletes.contains(row.key) || (m_batch && m_batch->keys.contains(row.key));
        });
    }
    // Stored rows come first and pending ones are appended, so the stable sort, newest start
    // first, keeps a stored row ahead of a pending one with the same start date.
    bool addedPending = false;
    for (const StoredSession& pending : m_pendingInserts) {
        if (request.matches(pending.session)) {
            stored->push_back(pending);
            if (request.series() == SessionFetch::Series::omitted) {
                // Clears the series of the copy just appended; the pending record keeps its own
                // for the save.
                stored->back().session.sampleSeriesData.clear();
            }
            addedPending = true;
        }
    }
    if (addedPending) {
        std::ranges::stable_sort(*stored,
            [](const StoredSession& a, const StoredSession& b) { return a.session.startDate > b.session.startDate; });
    }
    return stored;
}

// Earlier sessions counted one by one.
struct ModelContext::EarlierTally {
    bool complete = false; // every earlier session, not only the pending ones
    qint64 count = 0;
    double longestGoodStreak = 0.0;

    void add(const PostureSession& session)
    {
        ++count;
        longestGoodStreak = std::max(longestGoodStreak, session.longestGoodStreak);
    }
};

std::expected<ModelContext::EarlierTally, StoreError> ModelContext::tallyEarlier(Date date, const QUuid& excluded)
{
    EarlierTally tally;
    // With no deletes and no open batch, the stored aggregate is right as it stands and only
    // pending inserts need counting. Otherwise that aggregate would include deleted rows or the
    // batch's uncommitted ones, so the sessions are read through fetch, which filters both.
    if (m_pendingDeletes.isEmpty() && !m_batch) {
        for (const StoredSession& pending : m_pendingInserts) {
            if (pending.session.startDate < date && pending.session.id != excluded) {
                tally.add(pending.session);
            }
        }
        return tally;
    }
    tally.complete = true;
    // Minus infinity leaves the range without a lower bound.
    const Date earliest{-std::numeric_limits<double>::infinity()};
    auto rows = fetch(SessionFetch::startingIn(earliest, date).withoutSeries());
    if (!rows) {
        return std::unexpected(rows.error());
    }
    for (const StoredSession& row : *rows) {
        if (row.session.id != excluded) {
            tally.add(row.session);
        }
    }
    return tally;
}

std::expected<qint64, StoreError> ModelContext::countEarlier(Date date, const QUuid& excluded)
{
    auto tally = tallyEarlier(date, excluded);
    if (!tally) {
        return std::unexpected(tally.error());
    }
    if (tally->complete) {
        return tally->count;
    }
    auto stored = SessionTable::countEarlier(m_database, date, excluded);
    if (!stored) {
        return stored;
    }
    // The two sets do not overlap: 3 stored earlier sessions and 2 pending ones give 5.
    return *stored + tally->count;
}

std::expected<double, StoreError> ModelContext::longestGoodStreakEarlier(Date date, const QUuid& excluded)
{
    auto tally = tallyEarlier(date, excluded);
    if (!tally) {
        return std::unexpected(tally.error());
    }
    if (tally->complete) {
        return tally->longestGoodStreak;
    }
    auto stored = SessionTable::longestGoodStreakEarlier(m_database, date, excluded);
    if (!stored) {
        return stored;
    }
    return std::max(*stored, tally->longestGoodStreak);
}

std::expected<void, StoreError> ModelContext::save()
{
    return save(0, {});
}

std::expected<void, StoreError> ModelContext::save(
    std::size_t count, const std::function<PostureSession(std::size_t)>& recordAt)
{
    if (!hasChanges() && count == 0) {
        return {};
    }
    // A batch's failure is its owner's to hear about; these changes go ahead either way.
    static_cast<void>(finishBatch());
    auto transaction = SqlTransaction::begin(m_database);
    if (!transaction) {
        return std::unexpected(transaction.error());
    }
    const std::size_t pendingCount = m_pendingInserts.size();
    // Presents both sources as one sequence: with 2 pending and a count of 3, indexes 0 and 1 are
    // pending records and 2 to 4 call recordAt with 0 to 2.
    const auto insertionAt = [&](std::size_t index) {
        return index < pendingCount ? m_pendingInserts[index].session : recordAt(index - pendingCount);
    };
    if (auto written = SessionTable::write(m_database, m_pendingDeletes, pendingCount + count, insertionAt); !written) {
        return std::unexpected(written.error());
    }
    if (auto committed = transaction->commit(); !committed) {
        return committed;
    }
    // Committed records are rows now; their temporary keys are not kept, so a long-running
    // process holds nothing per saved session.
    m_pendingInserts.clear();
    m_pendingDeletes.clear();
    return {};
}

std::expected<void, StoreError> ModelContext::beginBatch(
    const std::function<std::expected<BatchRecords, StoreError>()>& records)
{
    if (m_batch) {
        return std::unexpected(StoreError{QStringLiteral("another batch is being written")});
    }
    // An outcome nobody collected belongs to an earlier batch and must not be reported for this
    // one.
    m_finishedBatch.reset();
    auto transaction = SqlTransaction::begin(m_database);
    if (!transaction) {
        return std::unexpected(transaction.error());
    }
    auto insertion = SessionTable::prepareInsertion(m_database);
    if (!insertion) {
        return std::unexpected(insertion.error());
    }
    // Open before `records` runs, so that what it reads leaves out nothing and counts nothing
    // of the batch (it has no rows yet).
    m_batch = std::make_unique<Batch>(Batch{std::move(*transaction), std::move(*insertion), {}, 0, {}});
    auto wanted = records();
    if (!wanted) {
        // Ends the still empty transaction, which gives the write lock back.
        m_batch.reset();
        return std::unexpected(wanted.error());
    }
    m_batch->records = std::move(*wanted);
    return {};
}

std::expected<bool, StoreError> ModelContext::continueBatch(QDeadlineTimer deadline)
{
    if (m_batch) {
        return writeBatch(deadline);
    }
    if (!m_finishedBatch) {
        return std::unexpected(StoreError{QStringLiteral("no batch is being written")});
    }
    // Taken out as it is read, so an outcome is told once; a further call without a new batch gets
    // the error above.
    const auto finished = *std::exchange(m_finishedBatch, std::nullopt);
    if (!finished) {
        return std::unexpected(finished.error());
    }
    return true;
}

std::expected<void, StoreError> ModelContext::finishBatch()
{
    if (!m_batch) {
        return {};
    }
    // A deadline that never expires means writeBatch returns only after the commit or with an
    // error, never with records left.
    auto finished = writeBatch(QDeadlineTimer(QDeadlineTimer::Forever));
    m_finishedBatch = finished ? std::expected<void, StoreError>() : std::unexpected(finished.error());
    return *m_finishedBatch;
}

void ModelContext::abandonBatch()
{
    m_batch.reset();
    m_finishedBatch.reset();
}

// Needs an open batch. The deadline is checked after each insert, so even an expired one lets a
// record through; a batch of no records goes straight to the commit.
std::expected<bool, StoreError> ModelContext::writeBatch(QDeadlineTimer deadline)
{
    Batch& batch = *m_batch;
    while (batch.next < batch.records.count) {
        auto key = SessionTable::insert(m_database, batch.insertion, batch.records.recordAt(batch.next));
        if (!key) {
            // Destroys the batch and rolls back its earlier slices too; `batch` dangles from here,
            // while the error lives on in `key`.
            m_batch.reset();
            return std::unexpected(key.error());
        }
        batch.keys.insert(*key);
        ++batch.next;
        if (deadline.hasExpired()) {
            break;
        }
    }
    if (batch.next < batch.records.count) {
        return false;
    }
    // SQLite refuses to commit while a write statement is still in progress.
    batch.insertion.reset();
    auto committed = batch.transaction.commit();
    // Done whether or not the commit worked: after a failure, destroying the transaction rolls it
    // back.
    m_batch.reset();
    if (!committed) {
        return std::unexpected(committed.error());
    }
    return true;
}

// Touches only the pending lists; an open batch stays open and is ended by abandonBatch instead.
void ModelContext::rollback()
{
    m_pendingInserts.clear();
    m_pendingDeletes.clear();
}

void ModelContext::discardInserts(const std::vector<qint64>& keys)
{
    // A set, since a failed import may discard millions of records at once.
    const QSet<qint64> discarded(keys.begin(), keys.end());
    // One pass that keeps the remaining inserts in order; keys that are no longer pending match
    // nothing.
    std::erase_if(
        m_pendingInserts, [&discarded](const StoredSession& pending) { return discarded.contains(pending.key); });
}

} // namespace stelvane
