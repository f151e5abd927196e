/*
 * Checks how SessionBackupDocument turns backup bytes into sessions and back, and how
 * SessionBackupError words its failures. The first half is a table: each GateCase row becomes a
 * file through bytesOf, is decoded, and must be either accepted or refused with one given error.
 * The tests after it cover the size limit, whole decoded values, the date format in both
 * directions, the written JSON layout, failed writes and the error texts. Fixture files and
 * ready-made records come from the test support header, and test::march13, 08:00 UTC on 13 March
 * 2025, is the zero point for most dates. Each test builds its own documents, so the tests can run
 * in any order.
 */
#include "app/storage/SessionBackupDocument.h"
#include "tests/storage/BackupTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace stelvane {
namespace {

// Used for values as well as names: key("2") as a value makes a JSON string, which is how the
// table puts text where a number belongs. The literals passed in are ASCII, so decoding them as
// Latin-1 loses nothing.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Returns a fresh object on each call, so an edit made for one row can't reach another. If this
// literal stopped parsing, object() would return an empty object and many refusal rows would still
// pass for the wrong reason; the "valid" row is what would expose that.
QJsonObject validRecordJson()
{
    return QJsonDocument::fromJson(R"({
        "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "startDate": "2025-03-13T08:00:00.250Z", "endDate": "2025-03-13T08:50:00.250Z",
        "goodPostureDuration": 2400, "poorPostureDuration": 600, "warningCount": 12,
        "longestGoodStreak": 900, "longestPoorStreak": 120.5, "averagePitchDelta": 0.2,
        "sensitivityRaw": "strict", "averageNeckLoadKg": 9.5,
        "samples": [{"elapsed": 5, "pitchDegrees": 1.5, "neckLoadKg": 5.4}], "breaksTaken": 1})")
        .object();
}

// Leaves out "sessions", which bytesOf fills in, and "appVersion", so the "valid" row also shows
// that a file without an app version is accepted.
QJsonObject headerJson()
{
    return QJsonDocument::fromJson(R"({"format": "global.orrowin.stelvane.session-backup",
        "schemaVersion": 2, "exportedAt": "2025-03-14T09:26:53.589Z"})")
        .object();
}

// One row of the table. Rows are written as positional initialisers that stop early, so the field
// order and the defaults matter: a row with a name alone is an unedited valid file that must
// decode.
struct GateCase {
    const char* name;
    // Either the whole file, or edits of a valid one-record file.
    const char* raw = nullptr;
    // A plain function pointer, so the lambdas in the table must not capture anything. It gets the
    // document and its single record separately, because the record isn't in the document yet when
    // the edit runs.
    void (*edit)(QJsonObject& document, QJsonObject& record) = nullptr;
    // Empty means the file must be accepted.
    std::optional<SessionBackupError> expected = std::nullopt;
    // Put before the file's bytes.
    const char* prefix = "";
};

// When raw is set it is the whole file, and edit and prefix are ignored. That is why the row
// holding a lone byte order mark carries those bytes in raw and not in prefix.
QByteArray bytesOf(const GateCase& row)
{
    if (row.raw) {
        return QByteArray(row.raw);
    }
    QJsonObject document = headerJson();
    QJsonObject record = validRecordJson();
    if (row.edit) {
        // The edit has to run before the record goes into the array. QJsonArray stores a copy, so
        // a later change to record would not reach the file.
        row.edit(document, record);
    }
    // Keeps a "sessions" value that an edit has set, such as the empty array of "noSessions" or
    // the object of "sessionsNotAnArray". Overwriting it would turn those rows back into valid
    // files.
    if (!document.contains(key("sessions"))) {
        document[key("sessions")] = QJsonArray{record};
    }
    return row.prefix + QJsonDocument(document).toJson(QJsonDocument::Compact);
}

class DecodeGateTest : public ::testing::TestWithParam<GateCase> { };

// A row passes in one of two ways: decode fails with exactly the expected error, or it succeeds.
// The ASSERT lines end the test at once, so error() and the sessions aren't read from a result
// that doesn't hold them.
TEST_P(DecodeGateTest, AcceptsOrRefusesTheFileAsAWhole)
{
    const auto decoded = SessionBackupDocument::decode(bytesOf(GetParam()));
    if (GetParam().expected) {
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), *GetParam().expected);
    } else {
        ASSERT_TRUE(decoded.has_value()) << decoded.error().errorDescription().toStdString();
        // The accepted rows are all built around the one record, so a decoder that dropped or
        // repeated it would fail here.
        EXPECT_EQ(decoded->sessions.size(), 1);
    }
}

// These two errors carry no details of the file, so many rows can share them.
const auto malformed = SessionBackupError::malformedFile();
const auto notABackup = SessionBackupError::notABackup();

// Rows run roughly in the order a file is judged: JSON object, format, schema version, then
// contents. A missing, null, wrongly typed or differently cased format means notABackup; damage
// after that means malformedFile. Null is judged by field: accepted for appVersion, refused for
// samples. Integers must be whole and fit 64 bits, so 1.5, 1e19 and 1e30 are refused, as 1e19 is
// above the signed maximum of about 9.2e18. One bad record or sample refuses the whole file. The
// row name becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeGateTest,
    ::testing::Values(GateCase {"valid"},
        GateCase {"array", "[]", nullptr, malformed},
        GateCase {"bareNumber", "42", nullptr, malformed},
        GateCase {"notJson", "{\"format\": ", nullptr, malformed},
        GateCase {"emptyObject", "{}", nullptr, notABackup},
        GateCase {"formatIsANumber", nullptr, [](QJsonObject& d, QJsonObject&) { d[key("format")] = 1; }, notABackup},
        GateCase {"formatInOtherCase", nullptr,
            [](QJsonObject& d, QJsonObject&) { d[key("format")] = key("global.orrowin.stelvane.Session-Backup"); },
            notABackup},
        GateCase {"formatNull", nullptr, [](QJsonObject& d, QJsonObject&) { d[key("format")] = QJsonValue(); },
            notABackup},
        GateCase {"noSchemaVersion", nullptr, [](QJsonObject& d, QJsonObject&) { d.remove(key("schemaVersion")); },
            malformed},
        GateCase {"schemaVersionAsText", nullptr,
            [](QJsonObject& d, QJsonObject&) { d[key("schemaVersion")] = key("2"); }, malformed},
        GateCase {"schemaVersionZero", nullptr, [](QJsonObject& d, QJsonObject&) { d[key("schemaVersion")] = 0; },
            malformed},
        GateCase {"schemaVersionFraction", nullptr,
            [](QJsonObject& d, QJsonObject&) { d[key("schemaVersion")] = 2.5; }, malformed},
        GateCase {"schemaVersionBeyond64Bits", nullptr,
            [](QJsonObject& d, QJsonObject&) { d[key("schemaVersion")] = 1e30; }, malformed},
        GateCase {"schemaVersionOne", nullptr, [](QJsonObject& d, QJsonObject&) { d[key("schemaVersion")] = 1; }},
        GateCase {"schemaVersionThree", nullptr, [](QJsonObject& d, QJsonObject&) { d[key("schemaVersion")] = 3; },
            SessionBackupError::unsupportedSchemaVersion(3, 2)},
        GateCase {"newerSchemaWinsOverABrokenBody", nullptr,
            [](QJsonObject& d, QJsonObject&) {
                // A text value for "sessions" would be malformed in a version 2 file. Expecting
                // the version error instead pins the order: the version is judged before the body,
                // whose shape a newer schema may have changed.
                d[key("schemaVersion")] = 40;
                d[key("sessions")] = key("later");
            },
            SessionBackupError::unsupportedSchemaVersion(40, 2)},
        GateCase {"noSessions", nullptr, [](QJsonObject& d, QJsonObject&) { d[key("sessions")] = QJsonArray(); },
            SessionBackupError::noSessions()},
        GateCase {"sessionsNotAnArray", nullptr,
            [](QJsonObject& d, QJsonObject&) { d[key("sessions")] = QJsonObject(); }, malformed},
        GateCase {"noExportDate", nullptr, [](QJsonObject& d, QJsonObject&) { d.remove(key("exportedAt")); },
            malformed},
        GateCase {"appVersionNotText", nullptr, [](QJsonObject& d, QJsonObject&) { d[key("appVersion")] = 2; },
            malformed},
        GateCase {"appVersionNull", nullptr,
            [](QJsonObject& d, QJsonObject&) { d[key("appVersion")] = QJsonValue(); }},
        GateCase {"recordWithoutBreaks", nullptr,
            [](QJsonObject& d, QJsonObject& r) {
                // Declaring version 1 doesn't excuse a missing breaksTaken. The "schemaVersionOne"
                // row is accepted because its record is complete.
                d[key("schemaVersion")] = 1;
                r.remove(key("breaksTaken"));
            },
            malformed},
        GateCase {"samplesNull", nullptr, [](QJsonObject&, QJsonObject& r) { r[key("samples")] = QJsonValue(); },
            malformed},
        GateCase {"sampleWithoutLoad", nullptr,
            [](QJsonObject&, QJsonObject& r) {
                // The sample has no neckLoadKg. A gap that deep still refuses the file; the sample
                // is neither skipped nor filled with a default.
                r[key("samples")] = QJsonArray {QJsonObject {{key("elapsed"), 5}, {key("pitchDegrees"), 1}}};
            },
            malformed},
        GateCase {"recordNotAnObject", nullptr, [](QJsonObject& d, QJsonObject&) { d[key("sessions")] = QJsonArray {7}; },
            malformed},
        GateCase {"countWithFraction", nullptr, [](QJsonObject&, QJsonObject& r) { r[key("warningCount")] = 1.5; },
            malformed},
        GateCase {"countBeyond64Bits", nullptr, [](QJsonObject&, QJsonObject& r) { r[key("breaksTaken")] = 1e19; },
            malformed},
        GateCase {"durationAsText", nullptr,
            [](QJsonObject&, QJsonObject& r) { r[key("goodPostureDuration")] = key("2400"); }, malformed},
        GateCase {"dateWithoutFraction", nullptr,
            [](QJsonObject&, QJsonObject& r) { r[key("endDate")] = key("2025-03-14T09:26:53Z"); }},
        GateCase {"dateWithASpace", nullptr,
            [](QJsonObject&, QJsonObject& r) { r[key("startDate")] = key("2025-03-13 08:00:00.250Z"); }, malformed},
        GateCase {"dateWithoutZone", nullptr,
            [](QJsonObject&, QJsonObject& r) { r[key("startDate")] = key("2025-03-13T08:00:00.250"); }, malformed},
        GateCase {"lowerCaseIdentifier", nullptr,
            [](QJsonObject&, QJsonObject& r) { r[key("id")] = key("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"); }},
        GateCase {"identifierInBraces", nullptr,
            [](QJsonObject&, QJsonObject& r) { r[key("id")] = key("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"); },
            malformed},
        GateCase {"byteOrderMark", nullptr, nullptr, std::nullopt, "\xEF\xBB\xBF"},
        GateCase {"byteOrderMarkAlone", "\xEF\xBB\xBF", nullptr, malformed},
        GateCase {"unknownKeysEverywhere", nullptr,
            [](QJsonObject& d, QJsonObject& r) {
                // Extra keys are ignored both in the document and in a record, whatever their
                // type, here a number and an array.
                d[key("note")] = 1;
                r[key("note")] = QJsonArray();
            }}),
    [](const ::testing::TestParamInfo<GateCase>& param) { return std::string(param.param.name); });

// The limit is passed as an argument, so the boundary can be tested on a small fixture and no 1
// GiB file is needed.
TEST(SessionBackupDocument, ReadsExactlyUpToTheSizeLimitAndNeverParsesBeyondIt)
{
    // 1,073,741,824 is 2 to the power of 30, or 1 GiB. The error texts tested at the end state the
    // same figure.
    EXPECT_EQ(SessionBackupDocument::maximumFileSize, 1'073'741'824);

    QByteArray data = test::backupFixture("two-sessions.stelvanebackup");
    const qint64 limit = data.size() + 10;
    // Trailing spaces are legal JSON whitespace, so they change the size and not the content. Ten
    // of them bring the data exactly to the limit, which is still accepted.
    data.append(10, ' ');
    EXPECT_TRUE(SessionBackupDocument::decode(data, limit).has_value());
    // One more space gives limit + 1 bytes. The JSON is still well formed, so size is the only
    // reason to refuse it, and the error must report both numbers.
    data.append(' ');
    EXPECT_EQ(SessionBackupDocument::decode(data, limit).error(), SessionBackupError::tooLarge(limit + 1, limit));
}

TEST(SessionBackupDocument, DecodesEveryFieldOfBothVersions)
{
    const auto current = SessionBackupDocument::decode(test::backupFixture("two-sessions.stelvanebackup"));
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->appVersion, QStringLiteral("1.4.2"));
    // Dates count seconds from 1 January 2001 UTC. 14 March 2025 is 8838 days later, which is
    // 763,603,200 seconds; 09:26:53.589 adds 34,013.589, giving 763,637,213.589.
    EXPECT_EQ(current->exportedAt, Date{763'637'213.589});
    ASSERT_EQ(current->sessions.size(), 2);
    SessionBackupRecord expected = test::validRecord(QUuid::fromString(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    // The support record is moved to the fixture's times: 0.25 seconds gives 08:00:00.250, and
    // 3000.25 seconds, or 50 minutes more, gives 08:50:00.250. The whole record is then compared,
    // so a field decoded wrongly shows up without a check of its own.
    expected.startDate = test::march13.addingSeconds(0.25);
    expected.endDate = test::march13.addingSeconds(3000.25);
    EXPECT_EQ(current->sessions[0], expected);
    EXPECT_TRUE(current->sessions[1].samples.isEmpty());

    const auto first = SessionBackupDocument::decode(test::backupFixture("version-1.stelvanebackup"));
    ASSERT_TRUE(first.has_value());
    // The decoded document keeps the version the file declared and isn't raised to the current
    // one.
    EXPECT_EQ(first->schemaVersion, 1);
    EXPECT_EQ(first->appVersion, std::nullopt);
    EXPECT_EQ(first->sessions[0].id, QUuid::fromString(u"6b1e4f8a-2c3d-4e5f-9a0b-1c2d3e4f5a6b"));
    EXPECT_EQ(first->sessions[0].endDate.secondsSince(first->sessions[0].startDate), 1800.5);
    EXPECT_EQ(first->sessions[0].samples, (QList<SessionSample>{{5.0, 4.0, 6.5}}));

    EXPECT_EQ(SessionBackupDocument::decode(test::backupFixture("newer-schema.stelvanebackup")).error(),
        SessionBackupError::unsupportedSchemaVersion(3, 2));
}

struct DateCase {
    const char* text;
    // Empty means the text must be refused. Otherwise this is the offset from 08:00 UTC on 13
    // March 2025, negative for earlier dates.
    std::optional<double> secondsAfterMarch13;
};

TEST(SessionBackupDocument, ReadsDatesOnlyInTheWrittenForm)
{
    // Accepted texts have a four-digit year, a capital T and Z, and optionally a point with one to
    // nine digits; ten digits, a bare point or a comma are refused. Offsets such as +01:00 are
    // refused too, so a date has to be in UTC already. Calendar and clock ranges are checked: 29
    // February passes in 2024 but not in 2025, and hour 24 and second 60 fail. The 2024 leap day
    // lies 378 days before 13 March 2025, hence -378 * 86400.
    const DateCase cases[] = {
        {"2025-03-13T08:00:00.589Z", 0.589},
        {"2025-03-13T08:00:00Z", 0.0},
        {"2025-03-13T08:00:00.5Z", 0.5},
        {"2025-03-13T08:00:00.123456789Z", 0.123456789},
        {"2025-03-14T00:00:00Z", 16 * 3600.0},
        {"2024-02-29T08:00:00Z", -378 * 86400.0},
        {"2025-03-13 08:00:00Z", std::nullopt},
        {"2025-03-13t08:00:00Z", std::nullopt},
        {"2025-03-13T08:00:00", std::nullopt},
        {"2025-03-13T08:00:00z", std::nullopt},
        {"2025-03-13T08:00:00+01:00", std::nullopt},
        {"2025-03-13T08:00:00.Z", std::nullopt},
        {"2025-03-13T08:00:00.1234567891Z", std::nullopt},
        {"2025-03-13T08:00:00,5Z", std::nullopt},
        {"2025-02-29T08:00:00Z", std::nullopt},
        {"2025-13-01T08:00:00Z", std::nullopt},
        {"2025-03-13T24:00:00Z", std::nullopt},
        {"2025-03-13T08:60:00Z", std::nullopt},
        {"2025-03-13T08:00:60Z", std::nullopt},
        {"+2025-03-13T08:00:00Z", std::nullopt},
        {"2025-3-13T08:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const DateCase& row : cases) {
        SCOPED_TRACE(row.text);
        const QString text = QString::fromLatin1(row.text);
        const auto date = SessionBackupDocument::decodeISO8601Date(text);
        if (row.secondsAfterMarch13) {
            ASSERT_TRUE(date.has_value());
            // A double near 7.6e8 seconds has steps of about 1.2e-7, so nine decimals can't
            // survive exactly. The tolerance of 1e-6 allows for that and still catches a lost
            // microsecond digit.
            EXPECT_NEAR(date->secondsSince(test::march13), *row.secondsAfterMarch13, 1e-6);
        } else {
            ASSERT_FALSE(date.has_value());
            // The message repeats the rejected text unchanged. For the empty string it simply ends
            // after the colon and space.
            EXPECT_EQ(date.error().message, QStringLiteral("Not an ISO 8601 date: ") + text);
        }
    }
    // Digits from other scripts are not digits here.
    EXPECT_FALSE(SessionBackupDocument::decodeISO8601Date(u"２０２５-03-13T08:00:00Z").has_value());
}

TEST(SessionBackupDocument, WritesDatesInUtcWithMillisecondsAndReadsThemBack)
{
    // Times are rounded to the nearest millisecond and carry over: 59.9996 seconds becomes
    // 08:01:00.000, and -0.0004 becomes 08:00:00.000, not 07:59:59.999. -0.25 checks a time before
    // the 2001 reference point. NaN, infinity and 1e15 seconds, over 31 million years, give no
    // text at all.
    const struct {
        Date date;
        std::optional<QByteArray> text;
    } cases[] = {
        {test::march13.addingSeconds(0.589), QByteArray("2025-03-13T08:00:00.589Z")},
        {test::march13.addingSeconds(59.9996), QByteArray("2025-03-13T08:01:00.000Z")},
        {test::march13.addingSeconds(-0.0004), QByteArray("2025-03-13T08:00:00.000Z")},
        {Date{-0.25}, QByteArray("2000-12-31T23:59:59.750Z")},
        {Date::distantPast(), QByteArray("0000-12-30T00:00:00.000Z")},
        {Date{std::numeric_limits<double>::quiet_NaN()}, std::nullopt},
        {Date{std::numeric_limits<double>::infinity()}, std::nullopt},
        {Date{1e15}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.date.secondsSinceReference);
        const auto text = SessionBackupDocument::encodeISO8601Date(row.date);
        EXPECT_EQ(text, row.text);
        if (text) {
            const auto reread = SessionBackupDocument::decodeISO8601Date(QString::fromLatin1(*text));
            ASSERT_TRUE(reread.has_value());
            // Rounding to milliseconds moves a date by at most half a millisecond. The rows with
            // 59.9996 and -0.0004 each move by 0.0004, inside this bound. The distantPast row also
            // requires the decoder to accept year 0000.
            EXPECT_NEAR(reread->secondsSince(row.date), 0.0, 0.0005);
        }
    }
}

TEST(SessionBackupDocument, WritesSortedPrettyJsonThatReadsBackEqual)
{
    SessionBackupDocument document;
    // An eighth of a second is a whole number of milliseconds and exact in binary, so the date can
    // come back equal in the comparison at the end.
    document.exportedAt = test::march13.addingSeconds(86400.125);
    // The quotation marks and the line break must be escaped on writing and restored on reading.
    document.appVersion = QStringLiteral("2.0 \"beta\"\n");
    document.sessions = {test::validRecord(), test::validRecord()};
    // The second session has no samples so that the empty array form is written too. The first
    // keeps its samples, which the key order check below relies on.
    document.sessions[1].samples.clear();
    document.sessions[1].sensitivityRaw = QStringLiteral("custom");

    const auto encoded = document.encode();
    ASSERT_TRUE(encoded.has_value());
    const QByteArray& text = *encoded;
    // Looks up the first place each quoted key with its colon appears and requires these places to
    // rise. A missing key gives -1, which is not above the starting value of -1 or any later one,
    // so it fails as well.
    const auto inOrder = [&](std::initializer_list<const char*> keys) {
        qsizetype previous = -1;
        for (const char* name : keys) {
            const qsizetype at = text.indexOf(QByteArray("\"") + name + "\":");
            if (at <= previous) {
                return false;
            }
            previous = at;
        }
        return true;
    };
    EXPECT_TRUE(inOrder({"appVersion", "exportedAt", "format", "schemaVersion", "sessions"}));
    // The three sample keys sit between "samples" and "sensitivityRaw" because they belong to the
    // nested object, which is sorted by itself. Searching from the start of the text works since
    // the first session has samples and "sessions" is the last top-level key.
    EXPECT_TRUE(inOrder({"averageNeckLoadKg", "averagePitchDelta", "breaksTaken", "endDate", "goodPostureDuration",
        "id", "longestGoodStreak", "longestPoorStreak", "poorPostureDuration", "samples", "elapsed", "neckLoadKg",
        "pitchDegrees", "sensitivityRaw", "startDate", "warningCount"}));
    // Fixes the two-space indent, and also the version: the test doesn't set schemaVersion, so 2
    // is what a newly made document writes.
    EXPECT_TRUE(text.contains("\n  \"schemaVersion\": 2,\n"));
    EXPECT_TRUE(text.contains("\"samples\": [],"));
    // Identifiers are written in upper case without braces. QUuid::toString returns lower case,
    // hence the toUpper here, while the decoder accepts either case.
    EXPECT_TRUE(text.contains(document.sessions[0].id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));

    const auto decoded = SessionBackupDocument::decode(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, document);
}

TEST(SessionBackupDocument, AnAbsentAppVersionIsLeftOutAndReadsBackAbsent)
{
    SessionBackupDocument document;
    document.sessions = {test::validRecord()};
    const auto encoded = document.encode();
    ASSERT_TRUE(encoded.has_value());
    // Searches the raw bytes, because reading back alone would not prove the key is left out: a
    // null appVersion is accepted too.
    EXPECT_FALSE(encoded->contains("appVersion"));
    EXPECT_EQ(SessionBackupDocument::decode(*encoded)->appVersion, std::nullopt);
}

TEST(SessionBackupDocument, WhatCannotBeWrittenOrReadBackFailsAsAWriteFailure)
{
    // These must stay constexpr. The lambdas below use them without capturing, and a lambda with a
    // capture could not be turned into a function pointer.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    SessionBackupDocument document;
    document.sessions = {test::validRecord(), test::validRecord()};
    // The unbroken document is encoded first, which shows that each failure below comes from its
    // edit and gives the exact size for the limit checks.
    const qint64 size = document.encode()->size();

    // The leading plus turns each lambda into a function pointer, giving the list a single element
    // type. The edits put a bad number in a record, in a nested sample, in a record's date and in
    // the export date. The last one, 1e13 seconds, is finite but lies over 300,000 years ahead,
    // beyond what the date format can write.
    for (auto edit : {+[](SessionBackupDocument& d) { d.sessions[1].averagePitchDelta = nan; },
             +[](SessionBackupDocument& d) { d.sessions[0].samples[2].pitchDegrees = -infinity; },
             +[](SessionBackupDocument& d) { d.sessions[1].endDate = Date{nan}; },
             +[](SessionBackupDocument& d) { d.exportedAt = Date{1e13}; }}) {
        // A copy for each edit, so that one fault at a time is tested.
        SessionBackupDocument broken = document;
        edit(broken);
        const auto encoded = broken.encode();
        ASSERT_FALSE(encoded.has_value());
        EXPECT_EQ(encoded.error().kind, SessionBackupError::Case::writeFailed);
    }

    // The limit is inclusive when writing, as it is when reading: exactly size bytes pass and one
    // byte less fails.
    EXPECT_TRUE(document.encode(size).has_value());
    const auto tooLarge = document.encode(size - 1);
    ASSERT_FALSE(tooLarge.has_value());
    EXPECT_EQ(tooLarge.error().errorDescription(), QStringLiteral("The backup couldn't be saved."));
    // The text speaks of 1 GiB although the limit given here is size - 1 bytes, so its wording
    // doesn't follow the argument.
    EXPECT_EQ(tooLarge.error().recoverySuggestion(),
        QStringLiteral("The backup would be larger than 1 GiB, the largest backup Stelvane can read back. "
                       "Try a different folder."));
}

TEST(SessionBackupError, DescribesEveryCaseWithItsSuggestion)
{
    // Details passed in are made into sentences: "database is locked" gains a capital and a full
    // stop, while "Disk full." doesn't get a second one. Sizes are shown in tenths of a GiB and
    // rounded up. 3 << 29 bytes is 1.5 GiB, and one byte over 1 GiB reads as 1.1, so the text
    // can't claim that a 1 GiB file exceeds a 1 GiB limit.
    const struct {
        SessionBackupError error;
        const char* description;
        const char* suggestion;
    } cases[] = {
        {SessionBackupError::unreadableFile(QStringLiteral("No such file.")), "That file couldn't be opened.",
            "No such file. Check the file is still where you left it, then try again."},
        {SessionBackupError::unsupportedSchemaVersion(3, 2), "That backup is newer than this version of Stelvane.",
            "The file uses format version 3; this app reads up to 2. Update Stelvane, then import again."},
        {SessionBackupError::writeFailed(QStringLiteral("Disk full.")), "The backup couldn't be saved.",
            "Disk full. Try a different folder."},
        {SessionBackupError::saveFailed(QStringLiteral("Locked.")), "The sessions couldn't be saved.",
            "Locked. Your history is exactly as it was before the import."},
        {SessionBackupError::exportFailed(QStringLiteral("Read-only.")), "The CSV file couldn't be saved.",
            "Read-only. Try a different folder."},
        {SessionBackupError::malformedFile(), "That file isn't readable as a backup.",
            "It may have been edited or only partly copied. Try another copy of the backup."},
        {SessionBackupError::notABackup(), "That isn't a Stelvane backup.",
            "Choose a file Stelvane exported with Export Backup. Your history is unchanged."},
        {SessionBackupError::noSessions(), "That backup has no sessions in it.",
            "Nothing was imported, and your history is unchanged."},
        // A detail as the system or the store words it becomes a sentence of its own.
        {SessionBackupError::unreadableFile(QStringLiteral("No such file or directory")),
            "That file couldn't be opened.",
            "No such file or directory. Check the file is still where you left it, then try again."},
        {SessionBackupError::saveFailed(QStringLiteral("database is locked")), "The sessions couldn't be saved.",
            "Database is locked. Your history is exactly as it was before the import."},
        {SessionBackupError::tooLarge(qint64{3} << 29, qint64{1} << 30), "That file is too large to be a backup.",
            "The file is 1.5 GiB, and backups Stelvane writes are at most 1 GiB. Try another copy of the backup."},
        {SessionBackupError::tooLarge((qint64{1} << 30) + 1, qint64{1} << 30), "That file is too large to be a backup.",
            "The file is 1.1 GiB, and backups Stelvane writes are at most 1 GiB. Try another copy of the backup."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.error.errorDescription(), QString::fromUtf8(row.description));
        EXPECT_EQ(row.error.recoverySuggestion(), QString::fromUtf8(row.suggestion));
    }
    // 12,345,678,901 doesn't fit in 32 bits, so the version must stay 64-bit all the way into the
    // text. It is also printed without digit grouping.
    EXPECT_EQ(SessionBackupError::unsupportedSchemaVersion(12'345'678'901, 2).recoverySuggestion(),
        QStringLiteral("The file uses format version 12345678901; this app reads up to 2. Update Stelvane, then "
                       "import again."));
}

} // namespace
} // namespace stelvane
