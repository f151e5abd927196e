#pragma once

#include "app/foundation/Date.h"
#include "app/model/PostureSession.h"
#include "app/storage/SessionBackupDocument.h"
#include "app/storage/SessionBackupError.h"
#include "app/storage/SessionImportOutcome.h"

#include <QByteArray>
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
    // The file's bytes, never more than `sizeLimit` + 1 of them: a longer file reads as one
    // byte over the limit, which the decoder turns away without parsing. A file that cannot
    // be opened or read fails with unreadableFile.
    static std::expected<QByteArray, SessionBackupError> readFile(
        const QString& path, qint64 sizeLimit = SessionBackupDocument::maximumFileSize);
    // Replaces the file in one step; fails with writeFailed and leaves any old file as it was.
    static std::expected<void, SessionBackupError> writeFile(const QString& path, const QByteArray& data);

    // The encoded backup of `sessions` (the whole history, newest first).
    static std::expected<QByteArray, SessionBackupError> makeBackupData(const QList<PostureSession>& sessions,
        Date exportedAt, const std::optional<QString>& appVersion,
        qint64 sizeLimit = SessionBackupDocument::maximumFileSize);

    // Adds the document's new sessions to the history in one batch; nothing stored is changed.
    // When the batch cannot be saved nothing is inserted and the result is saveFailed.
    static std::expected<SessionImportOutcome, SessionBackupError> merge(
        HistoryStore& history, const SessionBackupDocument& document);
};

} // namespace stelvane
