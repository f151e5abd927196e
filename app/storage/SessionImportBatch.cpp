/*
 * Stores a planned import in one transaction, after checking the plan once more against what the
 * history holds by then. One path goes through the history's own insert batch: begin opens it,
 * writeSome is called until it yields an outcome or an error, and the destructor abandons it if
 * neither came. The other, write, does the whole job on its own connection. Both run recheck once
 * the batch or transaction has begun and before the first insert, and both build their result with
 * outcomeOf.
 */
#include "app/storage/SessionImportBatch.h"

#include "app/storage/HistoryStore.h"
#include "app/storage/SessionTable.h"
#include "app/storage/SqlDatabase.h"
#include "app/storage/SqlTransaction.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace stelvane {

namespace {

// Turns each planned record whose identifier is stored now into a duplicate, as the plan
// counts one, conflict included. `storedIds` reads the identifiers in the store, `storedCopy`
// the copy of one that the history shows.
std::expected<void, StoreError> recheck(SessionImportOutcome::Plan& plan,
    const std::function<std::expected<QList<PostureSession>, StoreError>()>& stored,
    const std::function<std::optional<PostureSession>(const QUuid&)>& storedCopy)
{
    if (plan.toInsert.isEmpty()) {
        return {};
    }
    const auto summaries = stored();
    if (!summaries) {
        return std::unexpected(summaries.error());
    }
    // A set makes each planned record one lookup, however long the history is.
    QSet<QUuid> ids;
    ids.reserve(summaries->size());
    for (const PostureSession& session : *summaries) {
        ids.insert(session.id);
    }
    QList<SessionBackupRecord> keep;
    keep.reserve(plan.toInsert.size());
    for (SessionBackupRecord& record : plan.toInsert) {
        if (!ids.contains(record.id)) {
            keep.append(std::move(record));
            continue;
        }
        // Planning the single record against its stored copy reuses the date tolerance and field
        // comparison of the first plan. If no copy could be read, `arrived` stays empty and the
        // small plan reports no conflict. It would then list the record for insertion, which is
        // why the duplicate is counted by hand below and `late.toInsert` is ignored.
        QHash<QUuid, SessionBackupRecord> arrived;
        if (const auto session = storedCopy(record.id)) {
            arrived.insert(record.id, SessionBackupRecord::fromSession(*session));
        }
        const auto late = SessionImportOutcome::plan({record}, arrived);
        plan.duplicates += 1;
        plan.conflicts += late.conflicts;
    }
    // Ten planned records of which two have arrived meanwhile leave eight here, with `duplicates`
    // raised by two.
    plan.toInsert = std::move(keep);
    return {};
}

// Moves the issues out of the plan, so it can serve a plan only once.
SessionImportOutcome outcomeOf(SessionImportOutcome::Plan& plan, qsizetype imported)
{
    return SessionImportOutcome{
        .imported = imported,
        .duplicates = plan.duplicates,
        .conflicts = plan.conflicts,
        .issues = std::move(plan.issues),
        .repeatedInFile = plan.repeatedInFile,
    };
}

} // namespace

SessionImportBatch::SessionImportBatch(HistoryStore& history, SessionImportOutcome::Plan plan)
    : m_history(history)
    , m_plan(std::move(plan))
{
}

SessionImportBatch::~SessionImportBatch()
{
    if (m_open) {
        m_history.abandonInsertBatch();
    }
}

std::expected<std::unique_ptr<SessionImportBatch>, SessionBackupError> SessionImportBatch::begin(
    HistoryStore& history, SessionImportOutcome::Plan plan)
{
    std::unique_ptr<SessionImportBatch> batch(new SessionImportBatch(history, std::move(plan)));
    // Refers to the plan inside the heap-held batch, so it stays valid for `recordAt` after begin
    // returns. The recheck replaces the list's contents, not the list itself.
    QList<SessionBackupRecord>& records = batch->m_plan.toInsert;
    const auto sessions = [&]() -> std::expected<ModelContext::BatchRecords, StoreError> {
        const auto checked = recheck(
            batch->m_plan, [&] { return history.allSessions(SessionFetch::Series::omitted); },
            [&](const QUuid& id) { return history.session(id); });
        if (!checked) {
            return std::unexpected(checked.error());
        }
        // Taken after the recheck, so late duplicates are not reported as imported.
        batch->m_planned = records.size();
        return ModelContext::BatchRecords{
            .count = static_cast<std::size_t>(records.size()),
            .recordAt = [&records](std::size_t index) { return records[static_cast<qsizetype>(index)].takeSession(); },
        };
    };
    if (auto begun = history.beginInsertBatch(sessions); !begun) {
        return std::unexpected(SessionBackupError::saveFailed(begun.error().message));
    }
    // Set only once the batch has begun, so a failed begin does not make the destructor abandon a
    // batch that never opened.
    batch->m_open = true;
    return batch;
}

std::expected<std::optional<SessionImportOutcome>, SessionBackupError> SessionImportBatch::writeSome(
    QDeadlineTimer deadline)
{
    if (!m_open) {
        return std::unexpected(SessionBackupError::saveFailed(QStringLiteral("The import has ended.")));
    }
    auto written = m_history.continueInsertBatch(deadline);
    if (written && !*written) {
        return std::nullopt;
    }
    // Finished or failed, the batch is over: the destructor must not abandon it, and a further
    // call gets the error above.
    m_open = false;
    if (!written) {
        return std::unexpected(SessionBackupError::saveFailed(written.error().message));
    }
    return outcomeOf(m_plan, m_planned);
}

std::expected<SessionImportOutcome, SessionBackupError> SessionImportBatch::write(
    const QString& storeFile, SessionImportOutcome::Plan plan, const std::function<bool()>& stillWanted)
{
    const auto failed
        = [](const StoreError& error) { return std::unexpected(SessionBackupError::saveFailed(error.message)); };
    const StoreError dropped{QStringLiteral("The import was called off.")};
    if (!stillWanted()) {
        return failed(dropped);
    }
    auto database = SqlDatabase::open(storeFile, SqlDatabase::OpenMode::readWrite);
    if (!database) {
        return failed(database.error());
    }
    // The import is one transaction: FULL syncs the log once, at its commit, so what the
    // outcome reports as imported is on the disk. Its commit does not copy the log back: the
    // caller checkpoints once the outcome is on its way.
    if (auto synced = database->execute("PRAGMA synchronous = FULL; PRAGMA wal_autocheckpoint = 0"); !synced) {
        return failed(synced.error());
    }
    auto transaction = SqlTransaction::begin(*database);
    if (!transaction) {
        return failed(transaction.error());
    }
    const auto fetched = [&](const SessionFetch& request) -> std::expected<QList<PostureSession>, StoreError> {
        auto sessions = SessionTable::fetchSessions(*database, request);
        if (!sessions) {
            return sessions;
        }
        return HistoryStore::uniqueSessions(*sessions);
    };
    const auto checked = recheck(
        plan, [&] { return fetched(SessionFetch::all().withoutSeries()); },
        [&](const QUuid& id) -> std::optional<PostureSession> {
            // A failed read and a missing copy look the same here: recheck still counts the
            // duplicate, but no conflict.
            const auto copies = fetched(SessionFetch::withId(id));
            return copies && !copies->isEmpty() ? std::optional(copies->front()) : std::nullopt;
        });
    if (!checked) {
        return failed(checked.error());
    }
    const qsizetype planned = plan.toInsert.size();
    if (planned > 0) {
        auto insertion = SessionTable::prepareInsertion(*database);
        if (!insertion) {
            return failed(insertion.error());
        }
        for (SessionBackupRecord& record : plan.toInsert) {
            // Stopping before the fifth of ten sessions leaves four rows in a transaction that is
            // never committed, so none of them is stored.
            if (!stillWanted()) {
                return failed(dropped);
            }
            if (auto key = SessionTable::insert(*database, *insertion, record.takeSession()); !key) {
                return failed(key.error());
            }
        }
    }
    // The last chance to call the import off, and the only one after the recheck when nothing is
    // left to insert.
    if (!stillWanted()) {
        return failed(dropped);
    }
    if (auto committed = transaction->commit(); !committed) {
        return failed(committed.error());
    }
    return outcomeOf(plan, planned);
}

} // namespace stelvane
