#include "app/storage/SessionBackupTransfer.h"

#include "app/foundation/JsonReader.h"
#include "app/foundation/PrivateFile.h"
#include "app/foundation/RegularFile.h"
#include "app/storage/HistoryStore.h"

namespace stelvane {

std::expected<QByteArray, SessionBackupError> SessionBackupTransfer::readFile(const QString& path, qint64 sizeLimit)
{
    // Spare bytes past the end let the JSON reader use the buffer as it is instead of copying it.
    auto data = RegularFile::read(path, sizeLimit, json::PaddedInput::padding);
    if (!data) {
        const RegularFile::Failure& failure = data.error();
        if (failure.cause == RegularFile::Failure::Cause::tooLarge) {
            return std::unexpected(SessionBackupError::tooLarge(failure.size, sizeLimit));
        }
        return std::unexpected(SessionBackupError::unreadableFile(failure.description(sizeLimit)));
    }
    return std::move(*data);
}

namespace {

SessionBackupDocument backupHeader(Date exportedAt, const std::optional<QString>& appVersion)
{
    SessionBackupDocument document;
    document.exportedAt = exportedAt;
    document.appVersion = appVersion;
    return document;
}

// A stored session on its way into a backup: its fields, and its series as stored, which the
// encoder copies rather than decodes.
SessionBackupDocument::OutgoingRecord outgoingRecord(const PostureSession& session)
{
    PostureSession fields = session;
    fields.sampleSeriesData = QByteArray();
    return {.record = SessionBackupRecord::fromSession(fields), .storedSeries = session.sampleSeriesData};
}

} // namespace

std::expected<void, SessionBackupError> SessionBackupTransfer::writeFile(
    const QString& path, const QByteArray& data, FileCalls calls)
{
    // The whole history is in a backup, and a CSV lists every session: owner-only.
    if (auto saved = PrivateFile::save(path, data, std::move(calls)); !saved) {
        return std::unexpected(SessionBackupError::writeFailed(saved.error()));
    }
    return {};
}

std::expected<QByteArray, SessionBackupError> SessionBackupTransfer::makeBackupData(
    const QList<PostureSession>& sessions, Date exportedAt, const std::optional<QString>& appVersion, qint64 sizeLimit)
{
    // Each series goes out as its record is written.
    return backupHeader(exportedAt, appVersion)
        .encode(sessions.size(), [&sessions](qsizetype index) { return outgoingRecord(sessions[index]); }, sizeLimit);
}

std::expected<void, SessionBackupError> SessionBackupTransfer::exportFile(HistoryStore& history, const QString& path,
    Date exportedAt, const std::optional<QString>& appVersion, qint64 sizeLimit, FileCalls calls)
{
    // The history without its series is small; each series is then read by the session's
    // identifier, which picks the same one of repeated identifiers as the whole history does.
    const auto summaries = history.allSessions(SessionFetch::Series::omitted);
    if (!summaries) {
        return std::unexpected(SessionBackupError::writeFailed(summaries.error().message));
    }
    const auto recordAt
        = [&](qsizetype index) -> std::expected<SessionBackupDocument::OutgoingRecord, SessionBackupError> {
        const auto session = history.session((*summaries)[index].id);
        if (!session) {
            return std::unexpected(
                SessionBackupError::writeFailed(QStringLiteral("A session could not be read from the history.")));
        }
        return outgoingRecord(*session);
    };
    PrivateFile file(path, std::move(calls));
    if (!file.open(QIODevice::WriteOnly)) {
        return std::unexpected(SessionBackupError::writeFailed(file.errorString()));
    }
    // A failed export never commits, so the temporary file goes and an old backup stays.
    if (auto written = backupHeader(exportedAt, appVersion).encode(file, summaries->size(), recordAt, sizeLimit);
        !written) {
        return written;
    }
    if (!file.commit()) {
        return std::unexpected(SessionBackupError::writeFailed(file.errorString()));
    }
    return {};
}

std::expected<QHash<QUuid, SessionBackupRecord>, SessionBackupError> SessionBackupTransfer::existingRecords(
    HistoryStore& history)
{
    // What is stored is read here rather than trusted from a screen's list. A history that
    // cannot be read must not look empty: every backed-up session would go in a second time.
    const auto stored = history.allSessions(SessionFetch::Series::included);
    if (!stored) {
        return std::unexpected(SessionBackupError::saveFailed(stored.error().message));
    }
    QHash<QUuid, SessionBackupRecord> existing;
    existing.reserve(stored->size());
    for (const PostureSession& session : *stored) {
        existing.insert(session.id, SessionBackupRecord::fromSession(session));
    }
    return existing;
}

std::expected<SessionImportOutcome, SessionBackupError> SessionBackupTransfer::apply(
    HistoryStore& history, SessionImportOutcome::Plan plan)
{
    // Each session is made, its series encoded, only as its row is written.
    QList<SessionBackupRecord>& records = plan.toInsert;
    const auto sessionAt
        = [&records](std::size_t index) { return records[static_cast<qsizetype>(index)].takeSession(); };
    if (auto inserted = history.insertSessions(static_cast<std::size_t>(records.size()), sessionAt); !inserted) {
        return std::unexpected(SessionBackupError::saveFailed(inserted.error().message));
    }
    return SessionImportOutcome{
        .imported = records.size(),
        .duplicates = plan.duplicates,
        .conflicts = plan.conflicts,
        .issues = std::move(plan.issues),
        .repeatedInFile = plan.repeatedInFile,
    };
}

std::expected<SessionImportOutcome, SessionBackupError> SessionBackupTransfer::merge(
    HistoryStore& history, const SessionBackupDocument& document)
{
    auto existing = existingRecords(history);
    if (!existing) {
        return std::unexpected(existing.error());
    }
    return apply(history, SessionImportOutcome::plan(document.sessions, *existing));
}

std::expected<SessionImportOutcome, SessionBackupError> SessionBackupTransfer::importData(
    HistoryStore& history, QByteArray data)
{
    auto existing = existingRecords(history);
    if (!existing) {
        // A file that does not read is reported as such first, as when it is decoded alone.
        const QHash<QUuid, SessionBackupRecord> none;
        if (auto checked = SessionBackupDocument::decodeAndPlan(data, none); !checked) {
            return std::unexpected(checked.error());
        }
        return std::unexpected(existing.error());
    }
    auto plan = SessionBackupDocument::decodeAndPlan(data, *existing);
    // The file is not needed for the insert; a large one should not stay resident during it.
    data = QByteArray();
    existing->clear();
    if (!plan) {
        return std::unexpected(plan.error());
    }
    return apply(history, std::move(*plan));
}

} // namespace stelvane
