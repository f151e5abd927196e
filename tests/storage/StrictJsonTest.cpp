// Every reader of a stored or outside JSON document against one table of grammar cases and one
// table of integer edges: each must take exactly what JSON allows and read integers exactly.

#include "app/foundation/MemoryDefaults.h"
#include "app/model/SessionSample.h"
#include "app/storage/AccountProfile.h"
#include "app/storage/SessionBackupDocument.h"
#include "app/storage/SessionBackupTransfer.h"
#include "app/storage/SettingsStore.h"
#include "shared/SharedSnapshotStore.h"
#include "tests/storage/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace stelvane {
namespace {

// A double cannot hold this value: it would round up to 9223372036854775808. A reader that went
// through double would therefore fail at this edge.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// Builds a backup of one session with one sample. The extra value goes inside that sample, the
// deepest object; a null array leaves the key out. The warning count is pasted in as raw JSON, so
// a literal such as 2.0 or 1e19 reaches the decoder as written. The sessions member comes last,
// and DecodeAndPlanAgreesWithDecodeThenPlan relies on that when it cuts the member out.
QByteArray backupWith(const QByteArray& sampleExtra, const QByteArray& warningCount = "12")
{
    return R"({"format": "global.orrowin.stelvane.session-backup", "schemaVersion": 2,
        "exportedAt": "2025-03-14T09:26:53.589Z", "sessions": [{
        "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "startDate": "2025-03-13T08:00:00.250Z", "endDate": "2025-03-13T08:50:00.250Z",
        "goodPostureDuration": 2400, "poorPostureDuration": 600, "warningCount": )"
        + warningCount + R"(,
        "longestGoodStreak": 900, "longestPoorStreak": 120.5, "averagePitchDelta": 0.2,
        "sensitivityRaw": "strict", "averageNeckLoadKg": 9.5, "breaksTaken": 1,
        "samples": [{"elapsed": 5, "pitchDegrees": 1.5, "neckLoadKg": 5.4)"
        + (sampleExtra.isNull() ? QByteArray() : ", \"extra\": " + sampleExtra) + "}]}]}";
}

// No value means the document was refused. Missing keys are no reason for that, so a test can pass
// just the one key it cares about.
std::optional<AppSettings> settingsFrom(const QByteArray& document)
{
    MemoryDefaults defaults;
    defaults.setData(SettingsStore::settingsKey, document);
    return SettingsStore::load(defaults);
}

std::optional<SharedSnapshot> snapshotFrom(const QByteArray& document)
{
    auto defaults = std::make_shared<MemoryDefaults>();
    defaults->setData(SharedSnapshotStore::snapshotKey.toString(), document);
    return SharedSnapshotStore(defaults).load();
}

// Here the extra key sits at the top level. As in backupWith, null leaves it out and the score is
// raw JSON, not a converted number.
QByteArray snapshotWith(const QByteArray& extra, const QByteArray& todayScore = "80")
{
    return R"({"date": 763545600.5, "todayScore": )" + todayScore + R"(, "currentStreak": 3, "isMonitoring": false)"
        + (extra.isNull() ? QByteArray() : ", \"extra\": " + extra) + "}";
}

const QByteArray byteOrderMark = "\xef\xbb\xbf";

// One reader: its valid document with `extra` as the value of a key it ignores, and whether
// it accepted a given document.
struct Reader {
    const char* name;
    // The value is pasted in without escaping, so a malformed one makes the whole document
    // malformed.
    std::function<QByteArray(const QByteArray& extra)> document;
    std::function<bool(const QByteArray& document)> accepts;
    // One UTF-8 byte-order mark in front, as some editors save a file, is passed over.
    bool skipsByteOrderMark = false;
};

// Where a reader yields something to look at, acceptance asks for more than success. Settings must
// come back with reminderHour 7, so a fallback to defaults does not count unless 7 were the
// default; the plan must hold one insert and the series one sample.
std::vector<Reader> everyReader()
{
    // Captured by copy below, because the returned readers outlive this function.
    const QHash<QUuid, SessionBackupRecord> noHistory;
    return {
        {"settings", [](const QByteArray& extra) { return R"({"reminderHour": 7, "extra": )" + extra + "}"; },
            [](const QByteArray& document) {
                const auto settings = settingsFrom(document);
                return settings && settings->reminderHour == 7;
            }},
        {"snapshot", [](const QByteArray& extra) { return snapshotWith(extra); },
            [](const QByteArray& document) { return snapshotFrom(document).has_value(); }},
        {"account profile", [](const QByteArray& extra) { return R"({"userID": "u", "extra": )" + extra + "}"; },
            [](const QByteArray& document) { return AccountProfile::fromJson(document).has_value(); }},
        {"backup", [](const QByteArray& extra) { return backupWith(extra); },
            [](const QByteArray& document) {
                const auto decoded = SessionBackupDocument::decode(document);
                // Whichever grammar rule is broken, a refusal must carry this same error.
                EXPECT_TRUE(decoded || decoded.error() == SessionBackupError::malformedFile());
                return decoded.has_value();
            },
            true},
        {"backup plan", [](const QByteArray& extra) { return backupWith(extra); },
            [noHistory](const QByteArray& document) {
                // With no history to match, the single record has to be planned as an insert.
                const auto plan = SessionBackupDocument::decodeAndPlan(document, noHistory);
                EXPECT_TRUE(plan || plan.error() == SessionBackupError::malformedFile());
                return plan.has_value() && plan->toInsert.size() == 1;
            },
            true},
        {"series",
            [](const QByteArray& extra) {
                return R"([{"elapsed": 5, "pitchDegrees": 1.5, "neckLoadKg": 5.4, "extra": )" + extra + "}]";
            },
            [](const QByteArray& document) { return SessionSample::decodeSeries(document).size() == 1; }},
    };
}

// The tested bytes are the text before, the reader's document with the value inside, and the text
// after. Cases about the surroundings use the plain value 1, so nothing but the surrounding text
// can decide the result.
struct GrammarCase {
    const char* name;
    QByteArray before; // text in front of the document
    QByteArray value; // the ignored key's value
    QByteArray after; // text after the document
    // The answer for readers that do not pass over a byte-order mark; the loop adjusts it for
    // those that do.
    bool accepted;
};

TEST(StrictJson, EveryReaderTakesExactlyTheJsonGrammar)
{
    // Cases with a NUL give their length, since the constructor would otherwise stop at it: 5
    // counts two quotes, a, NUL and b. Some refusals are about limits, not spelling: 1e400 is a
    // well-formed number that no finite double reaches, while the 30-digit integer is within range
    // and passes. The 100,000-deep values are balanced too and fail on depth alone. The reader's
    // own nesting comes on top, so 100 brackets inside a backup sample make 105 levels.
    const GrammarCase cases[] = {
        // Numbers
        {"integer", "", "12", "", true},
        {"negative zero", "", "-0", "", true},
        {"fraction and exponent", "", "-1.25E+2", "", true},
        {"small exponent", "", "1e-5", "", true},
        {"huge integer", "", "123456789012345678901234567890", "", true},
        {"leading full stop", "", ".5", "", false},
        {"negative leading full stop", "", "-.5", "", false},
        {"trailing full stop", "", "1.", "", false},
        {"full stop before exponent", "", "1.e5", "", false},
        {"empty exponent", "", "1e", "", false},
        {"leading zero", "", "01", "", false},
        {"plus sign", "", "+1", "", false},
        {"lone minus", "", "-", "", false},
        {"hexadecimal", "", "0x10", "", false},
        {"NaN", "", "NaN", "", false},
        {"Infinity", "", "Infinity", "", false},
        {"negative Infinity", "", "-Infinity", "", false},
        {"beyond the double range", "", "1e400", "", false},
        // Strings
        {"escapes", "", R"("\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")", "", true},
        {"raw UTF-8", "", "\"gr\xc3\xbc\xc3\x9f\"", "", true},
        {"raw tab", "", "\"a\tb\"", "", false},
        {"raw line feed", "", "\"a\nb\"", "", false},
        {"raw NUL", "", QByteArray("\"a\0b\"", 5), "", false},
        {"raw U+001F", "", "\"a\x1f\"", "", false},
        {"unknown escape", "", R"("\x41")", "", false},
        {"short unicode escape", "", R"("\u12")", "", false},
        {"lone surrogate", "", R"("\ud800")", "", false},
        {"single quotes", "", "'a'", "", false},
        {"invalid UTF-8", "", "\"\xff\"", "", false},
        {"overlong UTF-8", "", "\"\xc0\xaf\"", "", false},
        {"UTF-8 surrogate", "", "\"\xed\xa0\x80\"", "", false},
        {"unterminated string", "", "\"abc", "", false},
        // Literals and containers
        {"literals", "", "[true, false, null]", "", true},
        {"nested", "", R"({"a": [{"b": {}}, []]})", "", true},
        {"truncated true", "", "tru", "", false},
        {"true with tail", "", "truex", "", false},
        {"capitalised", "", "True", "", false},
        {"trailing comma in array", "", "[1,]", "", false},
        {"trailing comma in object", "", R"({"a": 1,})", "", false},
        {"missing comma", "", "[1 2]", "", false},
        {"unquoted key", "", "{a: 1}", "", false},
        {"missing value", "", R"({"a":})", "", false},
        {"unclosed array", "", "[1", "", false},
        {"comment inside", "", "1 /* c */", "", false},
        // Nesting: deep enough for any document, and a limit instead of running the stack out.
        {"nested 100 deep", "", QByteArray(100, '[') + QByteArray(100, ']'), "", true},
        {"nested 100,000 deep", "", QByteArray(100'000, '[') + QByteArray(100'000, ']'), "", false},
        {"objects nested 100,000 deep", "",
            QByteArray(100'000, '{').replace("{", R"({"a":)") + "1" + QByteArray(100'000, '}'), "", false},
        // Around the document
        {"whitespace around", " \t\r\n", "1", " \n", true},
        {"text after", "", "1", " x", false},
        {"second document", "", "1", " {}", false},
        {"line comment after", "", "1", " // c", false},
        {"block comment before", "/* c */", "1", "", false},
        {"byte order mark", byteOrderMark, "1", "", false},
        {"two byte order marks", byteOrderMark + byteOrderMark, "1", "", false},
        {"byte order mark after whitespace", " " + byteOrderMark, "1", "", false},
        {"byte order mark after", "", "1", byteOrderMark, false},
        {"NUL after", "", "1", QByteArray("\0", 1), false},
        {"extra bracket", "", "1", "}", false},
    };
    for (const Reader& reader : everyReader()) {
        SCOPED_TRACE(reader.name);
        for (const GrammarCase& grammar : cases) {
            SCOPED_TRACE(grammar.name);
            // Only a single mark at the very start is let through. Two marks, or one after a
            // space, differ from byteOrderMark as a whole, so those cases stay refused for every
            // reader.
            const bool accepted = grammar.accepted || (reader.skipsByteOrderMark && grammar.before == byteOrderMark);
            EXPECT_EQ(reader.accepts(grammar.before + reader.document(grammar.value) + grammar.after), accepted);
        }
    }
}

// No expected value means the whole document must be refused, rather than the number clamped or
// rounded.
struct IntegerCase {
    const char* literal;
    std::optional<qint64> expected;
};

// What counts is the exact value, not the spelling. 2.0 is the integer 2, and
// 922337203685477580.7e1 is exactly the largest one. 3.0000000000000001 is not whole, although a
// double would round it to 3, and 9223372036854775808 is one past the top.
const IntegerCase integerEdges[] = {
    {"9223372036854775807", int64Max},
    {"-9223372036854775808", int64Min},
    {"9223372036854775808", std::nullopt},
    {"-9223372036854775809", std::nullopt},
    {"1e19", std::nullopt},
    {"3.5", std::nullopt},
    {"3.0000000000000001", std::nullopt},
    {"2.0", 2},
    {"922337203685477580.7e1", int64Max},
    {"-0", 0},
};

// Sends each literal through one integer field of each format: reminderHour, todayScore and
// warningCount. They must agree on whether it is an integer and then on its value.
TEST(StrictJson, IntegersAreJudgedExactlyInSettingsSnapshotsAndBackups)
{
    for (const IntegerCase& edge : integerEdges) {
        SCOPED_TRACE(edge.literal);
        const QByteArray literal(edge.literal);

        const auto settings = settingsFrom(R"({"reminderHour": )" + literal + "}");
        // Asserted, not just expected, because the results are dereferenced below once the edge is
        // known to be a valid integer.
        ASSERT_EQ(settings.has_value(), edge.expected.has_value());
        const auto snapshot = snapshotFrom(snapshotWith(QByteArray(), literal));
        ASSERT_EQ(snapshot.has_value(), edge.expected.has_value());
        // Decoding judges only whether the number is a 64-bit integer, so even the smallest one, a
        // negative count, comes through here.
        const auto backup = SessionBackupDocument::decode(backupWith(QByteArray(), literal));
        ASSERT_EQ(backup.has_value(), edge.expected.has_value());
        if (!edge.expected) {
            EXPECT_EQ(backup.error(), SessionBackupError::malformedFile());
            continue;
        }
        EXPECT_EQ(settings->reminderHour, *edge.expected);
        EXPECT_EQ(snapshot->todayScore, *edge.expected);
        EXPECT_EQ(backup->sessions.at(0).warningCount, *edge.expected);
    }
}

// Covers writing as well as reading: an encoder that went through double would change the last
// digits of the largest value.
TEST(StrictJson, TheLargestIntegerSurvivesASettingsAndABackupRoundTrip)
{
    MemoryDefaults defaults;
    AppSettings settings;
    settings.reminderHour = int64Max;
    settings.breakIntervalMinutes = int64Min;
    // The two stores are separate temporaries over the same defaults, so the second can know only
    // what the first one saved.
    SettingsStore(defaults).setSettings(settings);
    EXPECT_EQ(SettingsStore(defaults).settings(), settings);

    SessionBackupDocument document;
    document.exportedAt = test::march13;
    document.sessions = {test::validRecord()};
    document.sessions[0].warningCount = int64Max;
    document.sessions[0].breaksTaken = int64Max;
    const auto bytes = document.encode().value();
    // Looks at the text itself, so the digits must be written in full with no exponent. The space
    // after the colon ties this check to the encoder's layout.
    EXPECT_TRUE(bytes.contains("\"warningCount\": 9223372036854775807"));
    EXPECT_EQ(SessionBackupDocument::decode(bytes).value(), document);
    const QHash<QUuid, SessionBackupRecord> noHistory;
    // The planning route reads the bytes by itself, so it is checked separately. The record must
    // also come out as an insert despite its extreme counts.
    EXPECT_EQ(SessionBackupDocument::decodeAndPlan(bytes, noHistory).value().toInsert, document.sessions);
}

} // namespace
} // namespace stelvane

namespace stelvane {
namespace {

// The one-pass import must answer exactly as decoding the whole file and planning its records:
// the same error, in the same order of checks whatever the key order, or the same plan.
TEST(StrictJson, DecodeAndPlanAgreesWithDecodeThenPlan)
{
    // A valid backup that serves twice: whole, as one of the documents, and as the source of the
    // sessions member used in the reordered ones.
    const QByteArray record = backupWith(QByteArray());
    const qsizetype sessionsAt = record.indexOf("\"sessions\"");
    // Runs from the quoted key up to, but not including, the outer closing brace, which is the
    // final byte. The result can be pasted into another object with a comma beside it.
    const QByteArray sessionsMember = record.mid(sessionsAt, record.size() - sessionsAt - 1);
    // An id that is no UUID, and none of the other fields, so decoding this record has to fail if
    // it is reached and counted.
    const QByteArray badRecord = R"("sessions": [{"id": "x"}])";
    // The loop checks only that both routes agree, not which answer they give. The handwritten
    // documents put sessions ahead of the header, where a one-pass reader meets a broken record
    // before it knows the format or version. With two sessions members, a broken list is followed
    // by a good one, then a good list by an empty one, so neither keeping the first nor failing
    // early would go unnoticed.
    const QByteArray documents[] = {
        test::backupFixture("mixed-records.stelvanebackup"),
        test::backupFixture("two-sessions.stelvanebackup"),
        test::backupFixture("version-1.stelvanebackup"),
        test::backupFixture("newer-schema.stelvanebackup"),
        record,
        // Records before the header: a wrong format still wins over a broken record.
        "{" + badRecord + R"(, "format": "other", "schemaVersion": 2, "exportedAt": "2025-03-14T09:26:53Z"})",
        "{" + badRecord + R"(, "format": "global.orrowin.stelvane.session-backup", "schemaVersion": 3})",
        "{" + badRecord + R"(, "format": "global.orrowin.stelvane.session-backup", "schemaVersion": 2,
            "exportedAt": "2025-03-14T09:26:53Z"})",
        // Of two equal keys the later one counts.
        "{" + badRecord + ", " + sessionsMember.mid(sessionsMember.indexOf("\"sessions\"")) + R"(,
            "format": "global.orrowin.stelvane.session-backup", "schemaVersion": 2,
            "exportedAt": "2025-03-14T09:26:53Z"})",
        "{" + sessionsMember + R"(, "sessions": [], "format": "global.orrowin.stelvane.session-backup",
            "schemaVersion": 2, "exportedAt": "2025-03-14T09:26:53Z"})",
        R"({"format": "global.orrowin.stelvane.session-backup", "schemaVersion": 2.0,
            "exportedAt": "2025-03-14T09:26:53Z", "appVersion": null, "sessions": []})",
    };
    for (const QByteArray& bytes : documents) {
        // The documents have no names, so their first 120 bytes identify them in a failure.
        SCOPED_TRACE(bytes.left(120).toStdString());
        const auto decoded = SessionBackupDocument::decode(bytes);
        // Against a history holding the first record of the file, changed, and nothing else.
        QHash<QUuid, SessionBackupRecord> existing;
        if (decoded && !decoded->sessions.isEmpty()) {
            // The id stays and breaksTaken goes up by one, so the history holds a record that
            // matches by id but differs in content. Any other records in the file have no
            // counterpart there.
            SessionBackupRecord stored = decoded->sessions.front();
            stored.breaksTaken += 1;
            existing.insert(stored.id, stored);
        }
        const auto planned = SessionBackupDocument::decodeAndPlan(bytes, existing);
        // Ends the test on a mismatch, since the lines below read either the error or the plan
        // from both results.
        ASSERT_EQ(planned.has_value(), decoded.has_value());
        if (!decoded) {
            // The kind of error must match too: when a document has several faults, both routes
            // have to report the same one.
            EXPECT_EQ(planned.error(), decoded.error());
            continue;
        }
        // The reference answer, planned from the fully decoded records against the same history.
        // Its four lists are compared one by one, so a failure shows which of them differs.
        const auto expected = SessionImportOutcome::plan(decoded->sessions, existing);
        EXPECT_EQ(planned->toInsert, expected.toInsert);
        EXPECT_EQ(planned->duplicates, expected.duplicates);
        EXPECT_EQ(planned->conflicts, expected.conflicts);
        EXPECT_EQ(planned->issues, expected.issues);
    }
}

} // namespace
} // namespace stelvane
