/*
 * Checks how a backup record is validated, turned into a stored session and back, and compared.
 * The validation cases each change one good record and expect either no complaint or the exact
 * reason for the first broken rule, so they fix both the limits and the order of the checks. The
 * later tests follow the sample series, which lives as typed points in a record and as JSON bytes
 * in a session, and pin down what happens when one form cannot become the other. The helper that
 * supplies the good record gives a new identifier on each call, so tests that need the same
 * session copy a record instead of asking again.
 */
#include "app/storage/SessionBackupRecord.h"
#include "app/storage/SessionBackupTransfer.h"
#include "tests/storage/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace stelvane {
namespace {

// NaN compares false with everything, itself included, so a plain "less than zero" test would let
// it through. The cases using it show that validation tests for it separately.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// One row of the validation table. The edit is a plain function pointer, so its lambda cannot
// capture anything, and the reason is compared as the whole text, so rewording a message means
// changing it here too.
struct RuleCase {
    const char* name;
    void (*edit)(SessionBackupRecord&);
    const char* reason; // nullptr: the record passes
};

// The limits follow from the good record: 3,000 s elapsed plus 2 s of allowance is 3,002 s. Poor
// time of 602 s gives 2,400 + 602 = 3,002 and passes, while 602.001 s fails. Two durations of
// 1.7e308 add up to infinity, which is still over the limit. A duration of -0.0 passes because it
// is not less than zero.
class ValidationTest : public ::testing::TestWithParam<RuleCase> { };

TEST_P(ValidationTest, TheFirstBrokenRuleGivesTheReason)
{
    // The untouched record goes first, at position 0. A reported issue must therefore carry index
    // 1, and the good record must survive the rejection of its neighbour.
    const SessionBackupRecord good = test::validRecord();
    SessionBackupRecord record = test::validRecord();
    GetParam().edit(record);
    const auto validation = SessionBackupRecord::validate({good, record});
    if (!GetParam().reason) {
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(validation.issues.isEmpty()) << validation.issues.front().reason.toStdString();
        EXPECT_EQ(validation.valid.size(), 2);
        return;
    }
    // This must be an ASSERT: the next line reads issues[0], which needs the list to have an
    // entry. A count of one also shows that a record with several faults is reported once.
    ASSERT_EQ(validation.issues.size(), 1);
    EXPECT_EQ(validation.issues[0], (SessionBackupIssue{1, QString::fromUtf8(GetParam().reason)}));
    EXPECT_EQ(validation.valid, QList<SessionBackupRecord>{good});
}

// validRecord: 3,000 s elapsed, 2,400 s good + 600 s poor, streaks 900 and 120.5.
INSTANTIATE_TEST_SUITE_P(Rules, ValidationTest,
    ::testing::Values(RuleCase{"baseline", [](SessionBackupRecord&) {}, nullptr},
        RuleCase{"startNotFinite", [](SessionBackupRecord& r) { r.startDate = Date{nan}; },
            "has an unreadable start or end time"},
        RuleCase{"endInfinite", [](SessionBackupRecord& r) { r.endDate = Date{infinity}; },
            "has an unreadable start or end time"},
        RuleCase{"endsBeforeStart", [](SessionBackupRecord& r) { r.endDate = r.startDate.addingSeconds(-0.001); },
            "ends before it starts"},
        RuleCase{"startEqualsEndWithTwoSeconds",
            [](SessionBackupRecord& r) {
                // With no time elapsed, the 2 s allowance is all that remains: 1.5 + 0.5 = 2.0 s
                // is exactly on the limit and passes.
                r.endDate = r.startDate;
                r.goodPostureDuration = 1.5;
                r.poorPostureDuration = 0.5;
                // The good record's streaks of 900 s and 120.5 s would be longer than the 2 s now
                // allowed, so they must go to zero for this case to pass.
                r.longestGoodStreak = r.longestPoorStreak = 0.0;
            },
            nullptr},
        RuleCase{"startEqualsEndWithMore",
            [](SessionBackupRecord& r) {
                // Here 2.5 s of monitored time exceeds the 2 s allowance. The streaks are left at
                // 900 s and 120.5 s and are too long as well, so the expected reason also shows
                // that monitored time is checked before streak length.
                r.endDate = r.startDate;
                r.goodPostureDuration = 2.5;
                r.poorPostureDuration = 0.0;
            },
            "records more monitored time than elapsed between its start and end"},
        RuleCase{"negativeDuration", [](SessionBackupRecord& r) { r.poorPostureDuration = -1.0; },
            "has a negative or unreadable duration"},
        RuleCase{"negativeZeroDuration", [](SessionBackupRecord& r) { r.poorPostureDuration = -0.0; }, nullptr},
        RuleCase{"durationNaN", [](SessionBackupRecord& r) { r.goodPostureDuration = nan; },
            "has a negative or unreadable duration"},
        RuleCase{
            "monitoredExactlyTwoSecondsOver", [](SessionBackupRecord& r) { r.poorPostureDuration = 602.0; }, nullptr},
        RuleCase{"monitoredJustOver", [](SessionBackupRecord& r) { r.poorPostureDuration = 602.001; },
            "records more monitored time than elapsed between its start and end"},
        RuleCase{"monitoredOverflows",
            [](SessionBackupRecord& r) { r.goodPostureDuration = r.poorPostureDuration = 1.7e308; },
            "records more monitored time than elapsed between its start and end"},
        RuleCase{"streakNegative", [](SessionBackupRecord& r) { r.longestPoorStreak = -0.5; },
            "has a negative or unreadable streak"},
        RuleCase{"streakInfinite", [](SessionBackupRecord& r) { r.longestGoodStreak = infinity; },
            "has a negative or unreadable streak"},
        RuleCase{
            "streakExactlyTwoSecondsLonger", [](SessionBackupRecord& r) { r.longestGoodStreak = 3002.0; }, nullptr},
        RuleCase{"streakLonger", [](SessionBackupRecord& r) { r.longestPoorStreak = 3002.5; },
            "has a streak longer than the session itself"},
        RuleCase{"negativeNudges", [](SessionBackupRecord& r) { r.warningCount = -1; }, "has a negative nudge count"},
        RuleCase{"negativeBreaks", [](SessionBackupRecord& r) { r.breaksTaken = -3; }, "has a negative break count"},
        RuleCase{
            "tiltNaN", [](SessionBackupRecord& r) { r.averagePitchDelta = nan; }, "has an unreadable average tilt"},
        RuleCase{"loadOf200", [](SessionBackupRecord& r) { r.averageNeckLoadKg = 200.0; }, nullptr},
        RuleCase{"loadZero", [](SessionBackupRecord& r) { r.averageNeckLoadKg = 0.0; },
            "has an impossible average neck load"},
        RuleCase{"loadAbove200", [](SessionBackupRecord& r) { r.averageNeckLoadKg = 200.5; },
            "has an impossible average neck load"},
        RuleCase{"loadNaN", [](SessionBackupRecord& r) { r.averageNeckLoadKg = nan; },
            "has an impossible average neck load"},
        RuleCase{"sensitivityInOtherCase",
            [](SessionBackupRecord& r) { r.sensitivityRaw = QStringLiteral("Balanced"); },
            "uses a sensitivity setting this version doesn't recognize"},
        RuleCase{"sensitivityEmpty", [](SessionBackupRecord& r) { r.sensitivityRaw.clear(); },
            "uses a sensitivity setting this version doesn't recognize"},
        RuleCase{"noSamples", [](SessionBackupRecord& r) { r.samples.clear(); }, nullptr},
        RuleCase{"sampleLoadZero", [](SessionBackupRecord& r) { r.samples[1].neckLoadKg = 0.0; },
            "has a damaged posture timeline"},
        RuleCase{"sampleLoadAbove200", [](SessionBackupRecord& r) { r.samples[0].neckLoadKg = 200.01; },
            "has a damaged posture timeline"},
        RuleCase{"sampleElapsedNegative", [](SessionBackupRecord& r) { r.samples[0].elapsed = -1.0; },
            "has a damaged posture timeline"},
        RuleCase{"samplePitchNaN", [](SessionBackupRecord& r) { r.samples[2].pitchDegrees = nan; },
            "has a damaged posture timeline"},
        RuleCase{"timelineBackwards", [](SessionBackupRecord& r) { r.samples[2].elapsed = 9.5; },
            "has a posture timeline that runs backwards"},
        // The first bad point decides, whichever rule it breaks.
        RuleCase{"backwardsBeforeDamage",
            [](SessionBackupRecord& r) {
                // Point 1 now lies before point 0 in time and point 2 has an unreadable load. The
                // walk over the points stops at point 1, so the order fault is the one reported.
                r.samples[1].elapsed = 4.0;
                r.samples[2].neckLoadKg = nan;
            },
            "has a posture timeline that runs backwards"},
        RuleCase{"damageBeforeBackwards",
            [](SessionBackupRecord& r) {
                // The mirror image of the case above: the damage sits in point 1 and the step back
                // in time in point 2, so damage is reported.
                r.samples[1].pitchDegrees = infinity;
                r.samples[2].elapsed = 1.0;
            },
            "has a damaged posture timeline"},
        RuleCase{"durationsBeforeSensitivity",
            [](SessionBackupRecord& r) {
                // Two rules of the record itself are broken at once. The duration is checked
                // before the sensitivity, so the sensitivity is not mentioned.
                r.goodPostureDuration = -5.0;
                r.sensitivityRaw = QStringLiteral("Strict");
            },
            "has a negative or unreadable duration"}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

TEST(SessionBackupRecord, ValidationKeepsFileOrderAndPositions)
{
    QList<SessionBackupRecord> records;
    for (int i = 0; i < 6; ++i) {
        records.append(test::validRecord());
        if (i % 2 == 1) {
            // The odd positions get -1, -3 and -5 nudges, which leaves 0, 2 and 4 valid.
            records.back().warningCount = -i;
        }
    }
    const auto validation = SessionBackupRecord::validate(records);
    EXPECT_EQ(validation.valid, (QList<SessionBackupRecord>{records[0], records[2], records[4]}));
    ASSERT_EQ(validation.issues.size(), 3);
    // Indexes count positions in the list that was passed in, not in the list of rejected records:
    // the first issue is at 1 and the third at 5. The messages to the user number sessions from
    // these values.
    EXPECT_EQ(validation.issues[0].index, 1);
    EXPECT_EQ(validation.issues[2].index, 5);
}

TEST(SessionBackupRecord, BecomesASessionAndBackWithEveryField)
{
    const SessionBackupRecord record = test::validRecord();
    const PostureSession session = record.makeSession();
    // The session holds the series in the encoder's own bytes, so building a session from a record
    // and encoding its points directly must agree to the byte.
    EXPECT_EQ(session.sampleSeriesData, SessionSample::encodeSeries(record.samples).value());
    EXPECT_EQ(SessionBackupRecord::fromSession(session), record);

    SessionBackupRecord odd = record;
    // An unknown sensitivity does not stop the conversion: makeSession falls back to "balanced". A
    // record without points gives an empty byte array, not the text "[]".
    odd.sensitivityRaw = QStringLiteral("custom");
    odd.samples.clear();
    const PostureSession fallback = odd.makeSession();
    EXPECT_EQ(fallback.sensitivityRaw, QStringLiteral("balanced"));
    EXPECT_TRUE(fallback.sampleSeriesData.isEmpty());

    // JSON has no way to write NaN, so this single point cannot be encoded. The session is still
    // built, with an empty series.
    odd.samples = {{1.0, nan, 5.4}};
    EXPECT_TRUE(odd.makeSession().sampleSeriesData.isEmpty());
}

TEST(SessionBackupRecord, AStoredSeriesThatDoesNotDecodeExportsNoPoints)
{
    PostureSession session = test::validRecord().makeSession();
    // The point lacks its neckLoadKg value, so the series does not decode and the record ends up
    // with no points at all.
    session.sampleSeriesData = R"([{"elapsed":5,"pitchDegrees":1}])";
    // The capital letter makes this a setting that validation would refuse. Unlike makeSession,
    // fromSession does not replace it.
    session.sensitivityRaw = QStringLiteral("Relaxed");
    const auto record = SessionBackupRecord::fromSession(session);
    EXPECT_TRUE(record.samples.isEmpty());
    EXPECT_EQ(record.sensitivityRaw, QStringLiteral("Relaxed")); // kept as stored

    SessionBackupDocument document;
    document.sessions = {record};
    // The key is still written, with an empty array, when there are no points.
    EXPECT_TRUE(document.encode()->contains("\"samples\": [],"));
}

// A stored series goes into a backup as its own number texts when each surely reads back as
// the same double, and is decoded and written again when not: the points are the stored ones
// either way, and a series as encodeSeries writes it gives the bytes of its samples.
TEST(SessionBackupRecord, AStoredSeriesGoesOutWithItsOwnPoints)
{
    // These values are sensitive to careless number handling: a pitch that needs 17 significant
    // digits, a negative zero whose sign could be lost, and the highest load that validation
    // accepts.
    const QByteArray written
        = SessionSample::encodeSeries({{5.0, 12.345678901234567, 9.5}, {10.0, -0.0, 200.0}}).value();
    // Its digits lie far beyond the precision of a double, so it reads back as exactly 1.
    const QByteArray longNumber = "[{\"elapsed\":5,\"pitchDegrees\":1.00000000000000000000000000000000000000001,"
                                  "\"neckLoadKg\":9.5}]";
    struct Row {
        const char* name;
        QByteArray stored;
        // Tells whether the two export routes give identical bytes. The points must match in
        // either case.
        bool sameBytes;
    };
    // In the row with 5.0 and 9.50 the stored texts are kept as they are, while the route through
    // samples writes the same numbers in the encoder's form. The bytes differ there although the
    // points do not.
    const Row rows[] = {
        {"as encodeSeries writes it", written, true},
        {"an exponent", R"([{"elapsed":1e-7,"pitchDegrees":2E+2,"neckLoadKg":9.5}])", true},
        {"more than 40 characters", longNumber, true},
        {"another form of the same number", R"([{"elapsed":5.0,"pitchDegrees":1,"neckLoadKg":9.50}])", false},
        {"a number beyond a double", R"([{"elapsed":1e999,"pitchDegrees":1,"neckLoadKg":9.5}])", true},
        {"no points", "[]", true},
    };
    for (const Row& row : rows) {
        PostureSession session = test::validRecord().makeSession();
        session.sampleSeriesData = row.stored;
        // This route starts from the session's stored bytes; the one below decodes them into
        // samples first. Both use the same export time, since a different one would make the files
        // differ for a reason unrelated to the series.
        const auto viaStore = SessionBackupTransfer::makeBackupData({session}, test::march13, std::nullopt);
        SessionBackupDocument document;
        document.exportedAt = test::march13;
        document.sessions = {SessionBackupRecord::fromSession(session)};
        const auto viaSamples = document.encode();
        ASSERT_TRUE(viaStore && viaSamples) << row.name;
        EXPECT_EQ(*viaStore == *viaSamples, row.sameBytes) << row.name;
        const auto readBack = SessionBackupDocument::decode(*viaStore);
        ASSERT_TRUE(readBack.has_value()) << row.name;
        EXPECT_EQ(readBack->sessions.front().samples, session.samples()) << row.name;
    }
}

TEST(SessionBackupRecord, EqualityComparesEveryFieldExactly)
{
    const SessionBackupRecord record = test::validRecord();
    SessionBackupRecord other = record;
    EXPECT_EQ(other, record);
    // A change of a billionth must count as a difference, so equality has no tolerance. The small
    // allowance for dates belongs to the import plan instead.
    other.samples[2].neckLoadKg += 1e-9;
    EXPECT_NE(other, record);
    other = record;
    other.averagePitchDelta = nan;
    // A plain copy, yet unequal to its source, because NaN does not equal NaN. Code that looks for
    // a record by equality would not find one with such a value.
    SessionBackupRecord same = other;
    EXPECT_NE(same, other);
}

} // namespace
} // namespace stelvane
