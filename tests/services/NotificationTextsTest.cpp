/*
 * Holds the posture, break and session-summary notification wording to exact strings. Each test
 * calls NotificationTexts directly with a duration, an index, a ratio or a session and compares
 * the complete text, so punctuation, rounding and unit choice count as much as the words. Three of
 * the tests walk a table whose rows sit on the edges where the text changes. Nothing is shared
 * between calls, so rows may be added or reordered freely.
 */
#include "app/services/NotificationTexts.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/PostureSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace stelvane;

namespace {

// The rows below expect this body under a minute of head-down time, ease at 60 and 299 seconds,
// and reset at 300.
const QString lift = QStringLiteral("Lift your chin and let your shoulders drop.");
const QString ease = QStringLiteral("Ease your head back over your shoulders and take one slow breath.");
const QString reset
    = QStringLiteral("Time for a proper reset — sit tall, roll your shoulders back, and look up for a moment.");

} // namespace

TEST(NotificationTexts, PostureNudgeByHeadDownTimeAndScore)
{
    // An optional holding NaN is not empty, so a check for presence alone would let it into the
    // percentage sentence; its row expects the plain body.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        // Share from 0 to 1. 0.9 already earns the sentence about keeping it there, 0.89 the one
        // about lifting it.
        std::optional<double> ratio;
        // Seconds, cut to whole minutes rather than rounded: 299 / 60 is 4.98 and still reads 4m.
        double streak;
        QString subtitle;
        QString body;
    } rows[] = {
        {"short, no score", std::nullopt, 59, QStringLiteral("A small posture check"), lift},
        {"a minute, high score", 0.9, 60, QStringLiteral("Head down for 1m"),
            ease + QStringLiteral(" You're at 90% good posture this session — one lift keeps it there.")},
        {"five minutes, lower score", 0.89, 300, QStringLiteral("Head down for 5m"),
            reset + QStringLiteral(" You're at 89% good posture so far; the next stretch can lift it.")},
        {"just under five minutes", 1.0, 299, QStringLiteral("Head down for 4m"),
            ease + QStringLiteral(" You're at 100% good posture this session — one lift keeps it there.")},
        {"score not a number", nan, 10, QStringLiteral("A small posture check"), lift},
    };
    for (const auto& row : rows) {
        // All rows fail on the same source lines, so the trace is what tells which row it was.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NotificationTexts::postureSubtitle(row.streak), row.subtitle);
        EXPECT_EQ(NotificationTexts::postureBody(row.ratio, row.streak), row.body);
    }
}

TEST(NotificationTexts, BreakNudgeCyclesItsBodiesAndNamesTheTimeAtTheDesk)
{
    const QString stand
        = QStringLiteral("Stand up, roll your shoulders, and look at something far away for a few seconds.");
    const QString walk = QStringLiteral("A short walk to the kettle counts. The best posture is your next one.");
    const QString reach = QStringLiteral("Reach both arms overhead, breathe out slowly, then settle back in.");
    EXPECT_EQ(NotificationTexts::breakBody(0), stand);
    EXPECT_EQ(NotificationTexts::breakBody(1), walk);
    EXPECT_EQ(NotificationTexts::breakBody(2), reach);
    EXPECT_EQ(NotificationTexts::breakBody(3), stand);
    // A negative index counts by its size: |-4| % 3 = 1 picks walk. A floored modulo would give 2
    // and pick reach.
    EXPECT_EQ(NotificationTexts::breakBody(-4), walk);
    // Negating the lowest int overflows. Taking the remainder first gives -2, whose size 2 picks
    // reach.
    EXPECT_EQ(NotificationTexts::breakBody(std::numeric_limits<int>::min()), reach);

    EXPECT_EQ(NotificationTexts::breakSubtitle(59), QStringLiteral("Time to move"));
    EXPECT_EQ(NotificationTexts::breakSubtitle(60), QStringLiteral("1m at your desk"));
    // 5400 seconds are 90 minutes, split into hours and minutes.
    EXPECT_EQ(NotificationTexts::breakSubtitle(5400), QStringLiteral("1h 30m at your desk"));
}

TEST(NotificationTexts, SummaryHeadlineByScoreBand)
{
    // Infinite durations make the share inf / inf, which is NaN. The score has to be settled as 0
    // before any conversion, since turning NaN into an int is undefined.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double good;
        double poor;
        // Rounded percentage: 895 of 1000 seconds is 89.5 and gives 90. The length in the headline
        // is cut instead, so 1000 seconds read 16m.
        int score;
        QString headline;
    } rows[] = {
        {"0.895 rounds up", 895, 105, 90, QStringLiteral("Excellent session · 16m")},
        {"0.745", 745, 255, 75, QStringLiteral("Solid session · 16m")},
        {"0.545", 545, 455, 55, QStringLiteral("Room to improve · 16m")},
        {"0.544", 544, 456, 54, QStringLiteral("A restless session — fresh start next time · 16m")},
        {"nothing monitored", 0, 0, 100, QStringLiteral("Excellent session · 0m")},
        {"share not a number", inf, inf, 0, QStringLiteral("A restless session — fresh start next time · 0m")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PostureSession session{.goodPostureDuration = row.good, .poorPostureDuration = row.poor};
        // With nothing monitored there is no share to divide out, and the score is 100.
        EXPECT_EQ(NotificationTexts::summaryScore(session), row.score);
        if (std::isfinite(row.good)) {
            EXPECT_EQ(NotificationTexts::summaryHeadline(session), row.headline);
        }
    }
}

TEST(NotificationTexts, SummaryDetailGivesScorePeakLoadAndNudges)
{
    const LocaleFormat metric(QLocale(QLocale::German, QLocale::Germany));
    const LocaleFormat us(QLocale(QLocale::English, QLocale::UnitedStates));
    // The third value of a sample is the load in kg. The largest, 18.2, is the peak: 18.2 x 2.2046
    // = 40.1, shown as 40 lb.
    const QByteArray series = *SessionSample::encodeSeries({{5, 10, 9.6}, {10, 30, 18.2}, {15, 5, 7.0}});
    const struct {
        const char* name;
        PostureSession session;
        // A reference, so metric and us have to outlive the rows.
        const LocaleFormat& locale;
        QString detail;
    } rows[] = {
        {"no nudges, no series", {.goodPostureDuration = 600, .averageNeckLoadKg = 6.0}, metric,
            QStringLiteral("Posture score 100%\nPeak neck load ~6 kg est. (+~1 kg above neutral) · No nudges needed")},
        {"one nudge, peak of the series in pounds",
            {.goodPostureDuration = 300, .poorPostureDuration = 100, .warningCount = 1, .sampleSeriesData = series}, us,
            QStringLiteral("Posture score 75%\nPeak neck load ~40 lb est. (+~28 lb above neutral) · 1 gentle nudge")},
        {"several nudges", {.goodPostureDuration = 100, .poorPostureDuration = 300, .warningCount = 3}, metric,
            QStringLiteral("Posture score 25%\nPeak neck load ~5 kg est. (+~0 kg above neutral) · 3 gentle nudges")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without a series the peak comes from the session's average, 6.0 kg in the first row. The
        // last row sets neither and reads as nothing above neutral.
        EXPECT_EQ(NotificationTexts::summaryDetail(row.session, row.locale), row.detail);
    }
}
