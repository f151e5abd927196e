/*
 * Checks one posture session on its own, with no summary or calendar involved. The first tests
 * cover the values a fresh record starts with and the share, score and sensitivity worked out from
 * its stored fields. The series tests then follow the samples through their JSON form: the session
 * holds them as bytes, samples() decodes those bytes, and encodeSeries produces them. Both
 * directions treat a series as a whole, so one bad element leaves nothing decoded or encoded.
 */
#include "app/model/PostureSession.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;

TEST(PostureSession, FreshRecordCarriesStoredDefaults)
{
    const PostureSession a;
    const PostureSession b;
    EXPECT_EQ(a.startDate, Date::distantPast());
    EXPECT_EQ(a.endDate, Date::distantPast());
    EXPECT_EQ(a.averageNeckLoadKg, 5.4);
    EXPECT_EQ(a.sensitivityRaw, QStringLiteral("balanced"));
    EXPECT_TRUE(a.sampleSeriesData.isEmpty());
    EXPECT_TRUE(a.samples().isEmpty());
    EXPECT_EQ(a.warningCount, 0);
    EXPECT_EQ(a.breaksTaken, 0);
    EXPECT_FALSE(a.id.isNull());
    // Two records built the same way still get different ids, so an id identifies a record and not
    // its contents.
    EXPECT_NE(a.id, b.id);
}

TEST(PostureSession, GoodFractionTotalAndScore)
{
    struct Row {
        const char* name;
        double good;
        double poor;
        qint64 warnings;
        double total;
        double fraction;
        int score;
    };
    // When the total is 0 there is no share to compute, so the warning count decides: 0 or -3
    // gives 1.0 and a score of 100, while one warning gives 0.0 and a score of 0. Once time was
    // monitored the count plays no part: 30 / (30 + 90) is 0.25 even with 4 warnings.
    const Row rows[] = {
        {"nothing monitored, no nudge", 0, 0, 0, 0, 1.0, 100},
        {"nothing monitored, one nudge", 0, 0, 1, 0, 0.0, 0},
        {"nothing monitored, negative count", 0, 0, -3, 0, 1.0, 100},
        {"quarter good", 30, 90, 4, 120, 0.25, 25},
        {"all good", 45, 0, 0, 45, 1.0, 100},
        // Scored as the day of this one session scores, not as fraction × 100 (57.4999…).
        {"an exact half", 2501.25, 1848.75, 2, 4350, 2501.25 / 4350.0, 58},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PostureSession session{
            .goodPostureDuration = row.good, .poorPostureDuration = row.poor, .warningCount = row.warnings};
        // Exact comparison of doubles works here because 2501.25 and 1848.75 and their sum have
        // exact binary forms, and the expected share is written as the same division.
        EXPECT_EQ(session.totalDuration(), row.total);
        EXPECT_EQ(session.goodFraction(), row.fraction);
        EXPECT_EQ(session.score(), row.score);
    }
}

TEST(PostureSession, UnknownSensitivityTextReadsAsBalanced)
{
    // Matching is case-sensitive, so "Strict" falls back to balanced just as empty text does.
    const std::pair<const char*, SensitivityLevel> rows[] = {
        {"strict", SensitivityLevel::strict},
        {"relaxed", SensitivityLevel::relaxed},
        {"balanced", SensitivityLevel::balanced},
        {"", SensitivityLevel::balanced},
        {"Strict", SensitivityLevel::balanced},
    };
    for (const auto& [raw, expected] : rows) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(PostureSession{.sensitivityRaw = QString::fromUtf8(raw)}.sensitivity(), expected);
    }
}

TEST(SessionSeries, DecodingIsAllOrNothing)
{
    struct Row {
        const char* name;
        const char* data;
        QList<SessionSample> expected;
    };
    // An empty result stands both for a series with no samples and for one that could not be read,
    // so callers can't tell the two apart. Good elements before a bad one are dropped too, as in
    // the row whose second element is 7.
    const Row rows[] = {
        {"empty data", "", {}},
        {"empty array", "[]", {}},
        {"keys in any order, extra keys ignored",
            R"([{"neckLoadKg":6.5,"pitchDegrees":12,"elapsed":5,"note":"x"},{"elapsed":10.25,"pitchDegrees":-3.5,"neckLoadKg":5.4}])",
            {{5, 12, 6.5}, {10.25, -3.5, 5.4}}},
        {"one element lacks a key",
            R"([{"elapsed":5,"pitchDegrees":12,"neckLoadKg":6},{"elapsed":10,"pitchDegrees":12}])", {}},
        {"null value", R"([{"elapsed":5,"pitchDegrees":null,"neckLoadKg":6}])", {}},
        {"number as text", R"([{"elapsed":"5","pitchDegrees":1,"neckLoadKg":6}])", {}},
        {"element not an object", R"([{"elapsed":5,"pitchDegrees":1,"neckLoadKg":6},7])", {}},
        {"object instead of array", R"({"elapsed":5,"pitchDegrees":1,"neckLoadKg":6})", {}},
        {"truncated", R"([{"elapsed":5,"pitchDegrees":1,"neckLoadKg":6},)", {}},
        {"number beyond double range", R"([{"elapsed":1e400,"pitchDegrees":1,"neckLoadKg":6}])", {}},
        // The written form has a reader of its own; it must agree with JSON on every number.
        {"exponents and negative zero", R"([{"elapsed":1E2,"pitchDegrees":-0,"neckLoadKg":2.5e-1}])", {{100, 0, 0.25}}},
        {"spaces in the written form", R"([ {"elapsed": 5, "pitchDegrees": 1, "neckLoadKg": 6} ])", {{5, 1, 6}}},
        {"leading zero", R"([{"elapsed":05,"pitchDegrees":1,"neckLoadKg":6}])", {}},
        {"infinity", R"([{"elapsed":5,"pitchDegrees":Infinity,"neckLoadKg":6}])", {}},
        {"plus sign", R"([{"elapsed":+5,"pitchDegrees":1,"neckLoadKg":6}])", {}},
        {"text after the array", R"([{"elapsed":5,"pitchDegrees":1,"neckLoadKg":6}]x)", {}},
        {"trailing comma", R"([{"elapsed":5,"pitchDegrees":1,"neckLoadKg":6},])", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PostureSession session{.sampleSeriesData = QByteArray(row.data)};
        EXPECT_EQ(session.samples(), row.expected);
    }
}

TEST(SessionSeries, EncodesInDeclaredKeyOrderAndRoundTrips)
{
    // These values are hard to keep in text: 0.1 has no exact binary form, -1e-7 is very small,
    // and 123456.789012345 needs fifteen digits. A writer that cut digits would change them on the
    // way back.
    const QList<SessionSample> samples{{5, 12.5, 9}, {0.1, -1e-7, 123456.789012345}, {7200.000001, 0, 5.4}};
    const auto encoded = SessionSample::encodeSeries(samples);
    ASSERT_TRUE(encoded.has_value());
    // The prefix fixes the key order and the short form of whole numbers, 5 and not 5.0.
    // QJsonObject sorts its keys, which would put neckLoadKg before pitchDegrees.
    EXPECT_TRUE(encoded->startsWith(R"([{"elapsed":5,"pitchDegrees":12.5,"neckLoadKg":9},{"elapsed":0.1,)"));
    EXPECT_EQ(SessionSample::decodeSeries(*encoded), samples);
    EXPECT_EQ(SessionSample::encodeSeries({}).value(), QByteArray("[]"));
}

TEST(SessionSeries, NonFiniteNumbersRefuseToEncode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // JSON has no notation for these values. Each sample puts one in a different field, so all
    // three fields are checked.
    for (const SessionSample& bad : {SessionSample{nan, 0, 5}, SessionSample{0, inf, 5}, SessionSample{0, 0, -inf}}) {
        EXPECT_FALSE(SessionSample::encodeSeries({{1, 2, 3}, bad}).has_value());
        EXPECT_FALSE(bad.toJson().has_value());
    }
    const auto object = SessionSample{1, 2, 3}.toJson();
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(SessionSample::fromJson(*object).value(), (SessionSample{1, 2, 3}));
}
