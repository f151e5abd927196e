// The transfers of HistoryViewModel: the CSV, the backup export and the backup import.

#include "app/foundation/ApplicationThread.h"
#include "app/foundation/Clock.h"
#include "app/foundation/FreedMemory.h"
#include "app/screen_models/BackupImportJob.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/storage/ExternalWrite.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SessionBackupTransfer.h"
#include "app/storage/SessionImportBatch.h"
#include "app/storage/WalCheckpointer.h"

#include <QPointer>
#include <QThreadPool>

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

namespace stelvane {

namespace {

const QString csvHeader
    = QStringLiteral("Start,End,Duration (s),Score,Nudges,Avg tilt (deg),Est. added neck load (kg)");

// "%.Nf" with "." whatever the process locale, rounding as printf does (an exact binary half
// goes to the even digit).
QString fixed(double value, int decimals)
{
    // The widest fixed form of a double: 309 integer digits, a sign, a point and the decimals.
    std::array<char, 330> buffer{};
    const auto [end, failure]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    if (failure != std::errc{}) {
        return {};
    }
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

// ISO 8601 in UTC with whole seconds, the fraction cut off: "2025-03-02T08:00:00Z". Empty for a
// date that has no calendar form.
QString isoSeconds(Date date)
{
    const double seconds = std::floor(date.unixSeconds());
    if (!std::isfinite(seconds)) {
        return {};
    }
    const QDateTime time = Date::fromUnixSeconds(seconds).toDateTime();
    if (!time.isValid()) {
        return {};
    }
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

QString utcDay(Date date)
{
    return date.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
}

const QString calledOff = QStringLiteral("The import was called off.");

// Queues `step` for the main thread, where it runs on the model unless the model is gone.
// Results come back through the application object, which outlives any model.
template <class Step>
void backOnMain(const QPointer<HistoryViewModel>& model, Step step)
{
    queueOnApplicationThread([model, step = std::move(step)]() mutable {
        if (model) {
            step(*model);
        }
    });
}

} // namespace

HistoryViewModel::~HistoryViewModel()
{
    // The worker writes nothing more once its model is gone.
    if (m_importWrite) {
        m_importWrite->callOff();
    }
}

void HistoryViewModel::setTransferResult(std::optional<HistoryTransferResult> result)
{
    Batch batch(*this);
    assign(m_transferResult, result);
}

QString HistoryViewModel::makeCSV() const
{
    const QList<PostureSession> selected = selectedSessions();
    const QList<PostureSession>& rows = selected.isEmpty() ? m_sessions : selected;
    QString text = csvHeader + QLatin1Char('\n');
    for (const PostureSession& session : rows) {
        text += csvRow(session);
        text += QLatin1Char('\n');
    }
    return text;
}

QString HistoryViewModel::csvRow(const PostureSession& session)
{
    const double addedLoad = std::isnan(session.averageNeckLoadKg)
        ? 0.0
        : std::max(0.0, session.averageNeckLoadKg - PostureSession::neutralNeckLoadKg);
    const QChar comma = QLatin1Char(',');
    return isoSeconds(session.startDate) + comma + isoSeconds(session.endDate) + comma
        + fixed(session.totalDuration(), 0) + comma + QString::number(session.score()) + comma
        + QString::number(session.warningCount) + comma + fixed(session.averagePitchDelta * 180.0 / std::numbers::pi, 1)
        + comma + fixed(addedLoad, 1);
}

QString HistoryViewModel::csvFileName() const
{
    return QStringLiteral("Stelvane-") + utcDay(m_clock.now()) + QStringLiteral(".csv");
}

QString HistoryViewModel::backupFileName() const
{
    return QStringLiteral("Stelvane-Backup-") + utcDay(m_clock.now()) + QStringLiteral(".stelvanebackup");
}

std::expected<QByteArray, SessionBackupError> HistoryViewModel::makeBackupData() const
{
    // The list holds no series; the backup reads the whole history with them, for itself only.
    const auto sessions = m_history.allSessions(SessionFetch::Series::included);
    if (!sessions) {
        return std::unexpected(SessionBackupError::writeFailed(sessions.error().message));
    }
    return SessionBackupTransfer::makeBackupData(*sessions, m_clock.now(), m_appVersion);
}

bool HistoryViewModel::exportCSV(const QString& path)
{
    if (auto written = SessionBackupTransfer::writeFile(path, makeCSV().toUtf8()); !written) {
        setTransferResult(HistoryTransferResult::failed(SessionBackupError::exportFailed(written.error().detail)));
        return false;
    }
    return true;
}

bool HistoryViewModel::exportBackup(const QString& path)
{
    if (auto written = SessionBackupTransfer::exportFile(m_history, path, m_clock.now(), m_appVersion); !written) {
        setTransferResult(HistoryTransferResult::failed(written.error()));
        return false;
    }
    return true;
}

bool HistoryViewModel::importBackup(const QString& path)
{
    if (isImporting()) {
        return false;
    }
    setImportPhase(ImportPhase::reading);
    // A file store is read on the worker through a connection of its own; a store in memory has
    // no other connection, so what it holds is read here and handed over.
    auto job = std::make_shared<BackupImportJob>(m_history.storeFile()
            ? BackupImportJob(path, *m_history.storeFile())
            : BackupImportJob(path, SessionBackupTransfer::existingRecords(m_history)));
    runInBackground([job, model = QPointer<HistoryViewModel>(this)] {
        auto plan = std::make_shared<std::expected<SessionImportOutcome::Plan, SessionBackupError>>(job->check(
            [&] { backOnMain(model, [](HistoryViewModel& m) { m.setImportPhase(ImportPhase::checking); }); }));
        backOnMain(model, [plan](HistoryViewModel& m) { m.finishImport(std::move(*plan)); });
        // The stored records and the decoded duplicates are gone; the file's bytes went
        // straight back.
        returnFreedMemory();
    });
    return true;
}

void HistoryViewModel::setImportPhase(std::optional<ImportPhase> phase)
{
    Batch batch(*this);
    assign(m_importPhase, phase);
}

void HistoryViewModel::finishImport(std::expected<SessionImportOutcome::Plan, SessionBackupError> plan)
{
    if (!plan) {
        endImport(HistoryTransferResult::failed(plan.error()));
        return;
    }
    setImportPhase(ImportPhase::adding);
    if (const auto storeFile = m_history.storeFile()) {
        writeImport(*storeFile, std::move(*plan));
        return;
    }
    auto batch = SessionImportBatch::begin(m_history, std::move(*plan));
    if (!batch) {
        endImport(HistoryTransferResult::failed(batch.error()));
        return;
    }
    m_importBatch = std::move(*batch);
    addImportedSessions();
}

void HistoryViewModel::writeImport(const QString& storeFile, SessionImportOutcome::Plan plan)
{
    // The history holds its saves while the worker's transaction holds the store's lock.
    auto write = m_history.beginExternalWrite();
    if (!write) {
        endImport(HistoryTransferResult::failed(SessionBackupError::saveFailed(calledOff)));
        return;
    }
    m_importWrite = write;
    auto planned = std::make_shared<SessionImportOutcome::Plan>(std::move(plan));
    runInBackground([write, planned, storeFile, model = QPointer<HistoryViewModel>(this)] {
        auto outcome = std::make_shared<std::expected<SessionImportOutcome, SessionBackupError>>(
            std::unexpected(SessionBackupError::saveFailed(calledOff)));
        write->run([&] {
            *outcome = SessionImportBatch::write(storeFile, std::move(*planned), [&] { return write->stillWanted(); });
        });
        backOnMain(model, [outcome](HistoryViewModel& m) {
            m.m_importWrite.reset();
            // Written through another connection: the history's revision moves here.
            if (*outcome && (*outcome)->imported > 0) {
                m.m_history.setRevision(m.m_history.revision() + 1);
            }
            m.endImport(std::move(*outcome));
        });
        // The log the insert filled goes back into the store after the result is on its way,
        // here rather than in the main connection's next save; not when quitting.
        if (*outcome && write->stillWanted()) {
            WalCheckpointer::checkpointNow(storeFile);
        }
        // The planned sessions and their written series.
        returnFreedMemory();
    });
}

void HistoryViewModel::addImportedSessions()
{
    // A slice leaves most of a frame to the rest of the turn.
    constexpr int sliceMilliseconds = 8;
    auto written = m_importBatch->writeSome(QDeadlineTimer(sliceMilliseconds));
    if (written && !*written) {
        // Queued on this model: a model destroyed meanwhile rolls its batch back and is not called.
        QMetaObject::invokeMethod(this, &HistoryViewModel::addImportedSessions, Qt::QueuedConnection);
        return;
    }
    m_importBatch.reset();
    if (!written) {
        endImport(std::unexpected(written.error()));
        return;
    }
    endImport(std::move(**written));
}

void HistoryViewModel::endImport(std::expected<SessionImportOutcome, SessionBackupError> outcome)
{
    if (!outcome) {
        endImport(HistoryTransferResult::failed(outcome.error()));
        return;
    }
    if (outcome->imported > 0) {
        reload();
    }
    endImport(HistoryTransferResult::imported(std::move(*outcome)));
}

void HistoryViewModel::runInBackground(std::function<void()> job)
{
    if (m_runInBackground) {
        m_runInBackground(std::move(job));
    } else {
        QThreadPool::globalInstance()->start(std::move(job));
    }
}

void HistoryViewModel::endImport(HistoryTransferResult result)
{
    Batch batch(*this);
    assign(m_importPhase, std::nullopt);
    assign(m_transferResult, std::optional(std::move(result)));
}

} // namespace stelvane
