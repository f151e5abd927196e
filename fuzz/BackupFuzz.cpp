// Feeds arbitrary bytes to the backup reader and checks what it accepts: a file it reads must
// write back, read again and write the same bytes a second time; the records it validates must
// survive the trip through a stored session; and a merge plan against the file's own records
// must find everything already there. The same bytes, read as a stored series, must give what
// the strict JSON reader gives, and a session holding them goes into a backup with those points.

#include "app/storage/SessionBackupDocument.h"
#include "app/storage/SessionBackupTransfer.h"
#include "app/storage/SessionImportOutcome.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace stelvane;

namespace {

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Written dates keep milliseconds.
bool sameInstant(Date a, Date b)
{
    return std::fabs(a.secondsSince(b)) <= 0.0005 + 1e-6;
}

bool sameButDates(SessionBackupRecord a, const SessionBackupRecord& b)
{
    if (!sameInstant(a.startDate, b.startDate) || !sameInstant(a.endDate, b.endDate)) {
        return false;
    }
    a.startDate = b.startDate;
    a.endDate = b.endDate;
    return a == b;
}

void checkDateText(const QByteArray& bytes)
{
    const auto date = SessionBackupDocument::decodeISO8601Date(QString::fromUtf8(bytes));
    if (!date) {
        require(date.error().message.startsWith(QStringLiteral("Not an ISO 8601 date: ")));
        return;
    }
    const auto written = SessionBackupDocument::encodeISO8601Date(*date);
    require(written.has_value());
    const auto reread = SessionBackupDocument::decodeISO8601Date(QString::fromLatin1(*written));
    require(reread.has_value() && sameInstant(*reread, *date));
    require(SessionBackupDocument::encodeISO8601Date(*reread) == written);
}

// The series reader has a fast path for its own written form; it must agree with the strict
// JSON reader.
void checkSeries(const QByteArray& bytes)
{
    QList<SessionSample> expected;
    const auto array = json::parseArray(bytes);
    for (const QJsonValue& element : array.value_or(QJsonArray())) {
        auto sample = SessionSample::fromJson(element);
        if (!sample) {
            expected.clear();
            break;
        }
        expected.append(*sample);
    }
    require(SessionSample::decodeSeries(bytes) == expected);

    PostureSession session{.id = QUuid::fromString(QStringLiteral("6f1c2a7e-0d3b-4c8e-9a51-2b7d4e6f8a90"))};
    session.sampleSeriesData = bytes;
    const auto backup = SessionBackupTransfer::makeBackupData({session}, Date{}, std::nullopt);
    require(backup.has_value());
    const auto readBack = SessionBackupDocument::decode(*backup);
    require(readBack.has_value() && readBack->sessions.size() == 1);
    require(readBack->sessions.front().samples == expected);
}

void checkDocument(const SessionBackupDocument& document)
{
    const auto encoded = document.encode();
    require(encoded.has_value());
    const auto again = SessionBackupDocument::decode(*encoded);
    require(again.has_value());
    require(again->encode() == encoded);
    require(again->sessions.size() == document.sessions.size());
    require(again->appVersion == document.appVersion && sameInstant(again->exportedAt, document.exportedAt));
    for (qsizetype i = 0; i < document.sessions.size(); ++i) {
        require(sameButDates(again->sessions[i], document.sessions[i]));
    }

    const auto validation = SessionBackupRecord::validate(document.sessions);
    require(validation.valid.size() + validation.issues.size() == document.sessions.size());
    QHash<QUuid, SessionBackupRecord> existing;
    for (const SessionBackupRecord& record : validation.valid) {
        require(SessionBackupRecord::fromSession(record.makeSession()) == record);
        existing.insert(record.id, record);
    }
    const auto plan = SessionImportOutcome::plan(document.sessions, existing);
    require(plan.toInsert.isEmpty() && plan.duplicates == validation.valid.size());
    require(plan.issues == validation.issues);
    const SessionImportOutcome outcome{0, plan.duplicates, plan.conflicts, plan.issues};
    require(SessionImportOutcome::message(outcome).endsWith(
        QStringLiteral("Nothing already in your history was changed or removed.")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (size <= 40) {
        checkDateText(bytes);
    }
    checkSeries(bytes);
    const auto document = SessionBackupDocument::decode(bytes);
    if (!document) {
        require(!document.error().errorDescription().isEmpty() && !document.error().recoverySuggestion().isEmpty());
        return 0;
    }
    checkDocument(*document);
    return 0;
}
