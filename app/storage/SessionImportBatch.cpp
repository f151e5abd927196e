#include "app/storage/SessionImportBatch.h"

#include "app/storage/HistoryStore.h"
#include "app/storage/SqlDatabase.h"

#include <QHash>
#include <QSet>

namespace stelvane {

namespace {

// Turns each planned record whose identifier is stored now into a duplicate, as the plan
// counts one, conflict included.
std::expected<void, StoreError> recheck(HistoryStore& history, SessionImportOutcome::Plan& plan)
{
    if (plan.toInsert.isEmpty()) {
        return {};
    }
    // The summary index alone tells which identifiers are stored.
    const auto stored = history.allSessions(SessionFetch::Series::omitted);
    if (!stored) {
        return std::unexpected(stored.error());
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
        QHash<QUuid, SessionBackupRecord> arrived;
        if (const auto session = history.session(record.id)) {
            arrived.insert(record.id, SessionBackupRecord::fromSession(*session));
        }
        const auto late = SessionImportOutcome::plan({record}, arrived);
        plan.duplicates += 1;
        plan.conflicts += late.conflicts;
    }
    plan.toInsert = std::move(keep);
    return {};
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
    QList<SessionBackupRecord>& records = batch->m_plan.toInsert;
    const auto sessions = [&]() -> std::expected<ModelContext::BatchRecords, StoreError> {
        if (auto checked = recheck(history, batch->m_plan); !checked) {
            return std::unexpected(checked.error());
        }
        batch->m_planned = records.size();
        // Each session is made, its series encoded, only as its row is written; the record's
        // points go right after, so the batch never sits in memory twice.
        return ModelContext::BatchRecords{
            .count = static_cast<std::size_t>(records.size()),
            .recordAt =
                [&records](std::size_t index) {
                    SessionBackupRecord& record = records[static_cast<qsizetype>(index)];
                    PostureSession session = record.makeSession();
                    record.samples = {};
                    return session;
                },
        };
    };
    if (auto begun = history.beginInsertBatch(sessions); !begun) {
        return std::unexpected(SessionBackupError::saveFailed(begun.error().message));
    }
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
    m_open = false;
    if (!written) {
        return std::unexpected(SessionBackupError::saveFailed(written.error().message));
    }
    return SessionImportOutcome{
        .imported = m_planned,
        .duplicates = m_plan.duplicates,
        .conflicts = m_plan.conflicts,
        .issues = std::move(m_plan.issues),
    };
}

void SessionImportBatch::checkpoint(const QString& storeFile)
{
    if (auto database = SqlDatabase::open(storeFile, SqlDatabase::OpenMode::readWrite)) {
        static_cast<void>(database->checkpoint());
    }
}

} // namespace stelvane
