#pragma once

#include "app/foundation/Date.h"
#include "app/foundation/FileCalls.h"
#include "app/model/PostureSession.h"
#include "app/storage/SessionBackupDocument.h"
#include "app/storage/SessionBackupError.h"
#include "app/storage/SessionImportOutcome.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace stelvane {

class HistoryStore;

// What the history screen needs to move a backup in and out of the history: the file read and
// write, the export bytes and the merge of a decoded backup. Main thread, except readFile,
// which touches nothing but the file.
class SessionBackupTransfer {
public:
    // The file's bytes, never more than `sizeLimit` + 1 of them read (RegularFile): a longer
    // file fails with tooLarge. A file that cannot be opened or read, or is not a regular file
    // (a folder, a FIFO, a device), fails with unreadableFile, without waiting on it.
    static std::expected<QByteArray, SessionBackupError> readFile(
        const QString& path, qint64 sizeLimit = SessionBackupDocument::maximumFileSize);
    // Replaces the file in one step with an owner-only one (PrivateFile); fails with writeFailed
    // and leaves any old file as it was. A drive that keeps no modes (FAT, exFAT) is written to
    // all the same; only a failed write or replacement fails.
    static std::expected<void, SessionBackupError> writeFile(
        const QString& path, const QByteArray& data, FileCalls calls = {});

    // The encoded backup of `sessions` (the whole history, newest first).
    static std::expected<QByteArray, SessionBackupError> makeBackupData(const QList<PostureSession>& sessions,
        Date exportedAt, const std::optional<QString>& appVersion,
        qint64 sizeLimit = SessionBackupDocument::maximumFileSize);
    // Writes the backup of the whole history as the store holds it straight into the file at
    // `path`, replacing it in one step as writeFile does: the same bytes as makeBackupData of
    // every session, but each series is read and decoded only when its record is written and
    // the text goes out a megabyte at a time, so memory never holds the history or the file.
    // Any failure, a history or session that cannot be read included, is writeFailed and leaves
    // an old file as it was.
    static std::expected<void, SessionBackupError> exportFile(HistoryStore& history, const QString& path,
        Date exportedAt, const std::optional<QString>& appVersion,
        qint64 sizeLimit = SessionBackupDocument::maximumFileSize, FileCalls calls = {});

    // An import in three steps, so that the middle one can run on a worker thread:
    // existingRecords reads the history (main thread), SessionBackupDocument::decodeAndPlan
    // reads the file's bytes against it (any thread), and apply inserts the planned sessions in
    // one batch (main thread). Nothing stored is ever changed. A history that cannot be read,
    // or a batch that cannot be saved, fails with saveFailed; nothing is inserted then.
    static std::expected<QHash<QUuid, SessionBackupRecord>, SessionBackupError> existingRecords(HistoryStore& history);
    static std::expected<SessionImportOutcome, SessionBackupError> apply(
        HistoryStore& history, SessionImportOutcome::Plan plan);

    // The three steps in a row on the calling thread, for a backup already read into memory;
    // the bytes are let go once they are planned.
    static std::expected<SessionImportOutcome, SessionBackupError> importData(HistoryStore& history, QByteArray data);
    // The same for a decoded document.
    static std::expected<SessionImportOutcome, SessionBackupError> merge(
        HistoryStore& history, const SessionBackupDocument& document);
};

} // namespace stelvane
