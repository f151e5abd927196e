#pragma once

#include "app/foundation/Date.h"
#include "app/foundation/Json.h"
#include "app/storage/SessionBackupError.h"
#include "app/storage/SessionBackupRecord.h"
#include "app/storage/SessionImportOutcome.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace stelvane {

// The backup file: one JSON object with the format identifier, the schema version, when it was
// exported, the app's version and every session. Dates are ISO 8601 texts in UTC
// ("2025-03-14T09:26:53.589Z"); the file is outside input and is read strictly.
struct SessionBackupDocument {
    static constexpr QLatin1String formatIdentifier{"global.orrowin.stelvane.session-backup"};
    static constexpr qint64 currentSchemaVersion = 2;
    // The largest file read or written: 1 GiB holds about a decade of daily hour-long sessions.
    static constexpr qint64 maximumFileSize = 1'073'741'824;

    QString format = formatIdentifier;
    qint64 schemaVersion = currentSchemaVersion;
    Date exportedAt;
    std::optional<QString> appVersion;
    QList<SessionBackupRecord> sessions;

    // Accepts a file only as a whole: bytes past the size limit fail with tooLarge before any
    // parsing, the rest are read in one pass, and every record must decode. Records are not
    // validated here.
    static std::expected<SessionBackupDocument, SessionBackupError> decode(
        const QByteArray& data, qint64 sizeLimit = maximumFileSize);
    // decode and SessionImportOutcome::plan in the same pass, keeping only the records to
    // insert: the same errors as decode, and the same plan as planning its records against
    // `existing`. Touches nothing but its arguments, so it may run on a worker thread.
    static std::expected<SessionImportOutcome::Plan, SessionBackupError> decodeAndPlan(
        const QByteArray& data, const QHash<QUuid, SessionBackupRecord>& existing, qint64 sizeLimit = maximumFileSize);

    // Pretty-printed UTF-8 JSON with sorted keys. A number that is not finite, a date outside
    // the years 0 to 9999, or a result larger than `sizeLimit` fails with writeFailed; writing
    // stops as soon as the limit is passed.
    std::expected<QByteArray, SessionBackupError> encode(qint64 sizeLimit = maximumFileSize) const;
    // A record as the encoder takes it: its points are `record.samples`, or, when `storedSeries`
    // is not empty, those of that series as the store keeps it (SessionSample::encodeSeries).
    // Their numbers are then copied as they are written there, when each is sure to stand for
    // the same double (no exponent, at most 40 characters), instead of being read and written
    // again; the store writes each in its shortest form, so the bytes are the same.
    struct OutgoingRecord {
        SessionBackupRecord record;
        QByteArray storedSeries;
    };
    // The same bytes for this document's header with `recordCount` records that come one at a
    // time from `recordAt` (in place of `sessions`), so that a whole history's points are never
    // held at once. An error from `recordAt` stops the encoding and is returned as it is.
    using RecordSource = std::function<std::expected<OutgoingRecord, SessionBackupError>(qsizetype index)>;
    std::expected<QByteArray, SessionBackupError> encode(
        qsizetype recordCount, const RecordSource& recordAt, qint64 sizeLimit = maximumFileSize) const;
    // The same bytes written to `device` as they are made, a megabyte at a time; a device that
    // refuses them fails with writeFailed. After a failure the device holds part of a document.
    std::expected<void, SessionBackupError> encode(QIODevice& device, qsizetype recordCount,
        const RecordSource& recordAt, qint64 sizeLimit = maximumFileSize) const;

    // "YYYY-MM-DDTHH:MM:SS.fffZ" or the same without the fraction (1 to 9 digits); nothing else,
    // no other zone, no space for the "T".
    static json::Result<Date> decodeISO8601Date(QStringView text);
    // UTC with milliseconds; nothing for a date that is not finite or outside the years 0 to 9999.
    static std::optional<QByteArray> encodeISO8601Date(Date date);

    friend bool operator==(const SessionBackupDocument&, const SessionBackupDocument&) = default;
};

} // namespace stelvane
