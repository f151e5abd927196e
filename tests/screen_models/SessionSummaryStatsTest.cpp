/*
 * Checks what a finished session's summary says: its highlight, spoken duration and load texts,
 * and the comparison with other sessions behind the highlight. The first tests pass their figures
 * in by hand and need no database. The later ones store sessions, let loadComparisons() work out
 * the week's scores, the count of earlier sessions and their best calm stretch, and in places hand
 * that result on to highlight().
 */
#include "app/screen_models/SessionSummaryStats.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;
using test::berlin;

namespace {

// A session of 1,000 s scoring `score` (its good share in percent).
PostureSession scoring(int score, qint64 nudges = 0, double calmStretch = 0.0, Date start = berlin(6, 20, 9))
{
    // The score times ten is the good time in seconds: 95 gives 950 s good and 50 s poor, so the
    // percentage comes out whole and no rounding can blur a tie.
    return PostureSession{.startDate = start,
        .endDate = start.addingSeconds(1000),
        .goodPostureDuration = score * 10.0,
        .poorPostureDuration = 1000.0 - score * 10.0,
        .warningCount = nudges,
        .longestGoodStreak = calmStretch};
}

} // namespace

TEST(SessionHighlight, FollowsTheScoreTheNudgesAndTheEarlierSessions)
{
    struct Row {
        const char* name;
        PostureSession session;
        SessionComparisons comparisons;
        std::optional<SessionHighlight> expected;
    };
    // The comparisons read as the week's other scores, the count of earlier sessions and their
    // best calm stretch in seconds. Rows that expect no highlight for one reason are set up to
    // pass on the rest: the score of 89 beats both 10 and 20, and its 600 s beat a best of 0.
    const Row rows[] = {
        {"the first session ever", scoring(100, 0, 3000), {}, std::nullopt},
        {"steadiest: 95 against 80, 94 and 70", scoring(95, 0, 59), {{80, 94, 70}, 3, 1200},
            SessionHighlight::steadiestThisWeek()},
        {"a tie at 95 does not count", scoring(95, 0, 59), {{80, 95, 70}, 3, 1200}, std::nullopt},
        {"600 s against a best of 599 s, whatever the week", scoring(92, 0, 600), {{99, 98}, 2, 599},
            SessionHighlight::longestCalmStretch(600)},
        {"equal to the best earlier stretch", scoring(92, 0, 599), {{80}, 1, 599}, std::nullopt},
        {"a stretch under a minute is no record", scoring(92, 0, 59), {{}, 4, 10}, std::nullopt},
        {"a score of 89 never", scoring(89, 0, 600), {{10, 20}, 2, 0}, std::nullopt},
        {"a score of 90 is enough", scoring(90, 0, 0), {{10, 20}, 2, 0}, SessionHighlight::steadiestThisWeek()},
        {"one nudge rules it out", scoring(95, 1, 600), {{10, 20}, 2, 0}, std::nullopt},
        {"only one other session this week", scoring(95, 0, 0), {{70}, 5, 0}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SessionSummaryStats(row.session).highlight(row.comparisons), row.expected);
    }
}

TEST(SessionSummaryStats, SpokenDurationKeepsTheLargestParts)
{
    struct Row {
        double seconds;
        const char* expected;
    };
    // Seconds are dropped once there is a minute to name: 3,630 s is an hour and half a minute,
    // spoken as the hour alone. Rounding comes before the split into parts, so 59.6 becomes 60 and
    // reads as a minute. Negative and non-finite input falls back to zero.
    const Row rows[] = {
        {3661, "1 hour 1 minute"},
        {3630, "1 hour"},
        {7325, "2 hours 2 minutes"},
        {60, "1 minute"},
        {59, "59 seconds"},
        {59.6, "1 minute"},
        {1, "1 second"},
        {0.4, "0 seconds"},
        {0, "0 seconds"},
        {-30, "0 seconds"},
        {std::numeric_limits<double>::quiet_NaN(), "0 seconds"},
        {std::numeric_limits<double>::infinity(), "0 seconds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(spokenDuration(row.seconds), QString::fromLatin1(row.expected));
    }
}

TEST(SessionSummaryStats, PeakComesFromTheSeriesDecodedOnce)
{
    // The peak sits in the middle sample, so taking the first or the last one would fail.
    const QList<SessionSample> series{{5, 10, 7.5}, {10, 20, 12.25}, {15, 5, 6}};
    const SessionSummaryStats stats(test::sessionAt(berlin(6, 20, 9), 600, series));
    EXPECT_EQ(stats.samples(), series);
    EXPECT_EQ(stats.peakNeckLoadKg(), 12.25);
    const LocaleFormat metric(QLocale(QStringLiteral("en_GB")));
    EXPECT_EQ(stats.estimatedLoadText(metric), QStringLiteral("~12 kg est."));
    EXPECT_EQ(stats.addedLoadText(metric), QStringLiteral("+~7 kg"));
}

class SessionComparisonsTest : public test::HistoryStoreFixture {
protected:
    // The figures a fetch of the whole history gives, for checking the aggregate reads.
    std::pair<qint64, double> fetchedEarlier(const PostureSession& session)
    {
        qint64 count = 0;
        double best = 0;
        const auto rows = context().fetch(SessionFetch::all().withoutSeries()).value();
        for (const StoredSession& row : rows) {
            // The same rule as the aggregate reads, spelled out row by row: another id and a
            // strictly earlier start. With no such row the result is a count of 0 and a best of 0.
            if (row.session.id != session.id && row.session.startDate < session.startDate) {
                ++count;
                best = std::max(best, row.session.longestGoodStreak);
            }
        }
        return {count, best};
    }
};

TEST_F(SessionComparisonsTest, LeavesOutTheSessionItselfAndLaterOnes)
{
    // The copy below keeps this session's id and changes only its start, so it would pass for an
    // earlier session if the start alone were compared.
    const PostureSession self = scoring(90, 0, 100, berlin(6, 20, 9));
    PostureSession copy = self; // a second row of the same session, as a sync can leave
    copy.startDate = berlin(6, 19, 9);
    storeQuietly({scoring(80, 0, 0, berlin(6, 18, 9)), scoring(70, 0, 0, berlin(6, 19, 20)), self, copy,
        scoring(60, 0, 0, berlin(6, 20, 11)), scoring(50, 0, 0, berlin(6, 1, 9))});

    const SessionComparisons comparisons = SessionSummaryStats(self, &m_history).loadComparisons();
    // Newest first: 70 from the evening of 19 June, then 80 from the 18th. The session of 1 June
    // is too old for the week but still counts as earlier, which makes three.
    EXPECT_EQ(comparisons.weekScores, (QList<int>{70, 80}));
    EXPECT_EQ(comparisons.earlierSessionCount, 3);
}

TEST_F(SessionComparisonsTest, TheWeekStartsSevenCalendarDaysBackAcrossTheChangeToSummerTime)
{
    // Summer time began on 31 March 2024: seven days before 3 April 10:00 is 27 March 10:00,
    // 601,200 s earlier; 09:30 that day lies within 604,800 s but before the week.
    const Date start = test::local("Europe/Berlin", 2024, 4, 3, 10, 0);
    // The 09:30 session lies 603,000 s back, so a week measured in seconds would wrongly take it
    // in.
    storeQuietly({scoring(40, 0, 0, test::local("Europe/Berlin", 2024, 3, 27, 9, 30)),
        scoring(50, 0, 0, test::local("Europe/Berlin", 2024, 3, 27, 10, 0)),
        scoring(60, 0, 0, test::local("Europe/Berlin", 2024, 4, 3, 9, 59))});

    const SessionComparisons comparisons = SessionSummaryStats(scoring(99, 0, 0, start), &m_history).loadComparisons();
    // The 50 starts exactly on the week's edge and belongs to it. All three sessions are earlier,
    // inside the week or not.
    EXPECT_EQ(comparisons.weekScores, (QList<int>{60, 50}));
    EXPECT_EQ(comparisons.earlierSessionCount, 3);
}

TEST_F(SessionComparisonsTest, CountAndBestStretchSeePendingChangesAsFetchesDo)
{
    const PostureSession self = scoring(95, 0, 650, berlin(6, 20, 9));
    // The 900 s stretch starts an hour after the session itself, so it must not become the best
    // earlier one.
    storeQuietly({scoring(80, 0, 300, berlin(6, 10, 9)), scoring(80, 0, 500, berlin(6, 12, 9)),
        scoring(80, 0, 900, berlin(6, 20, 10))});
    const SessionSummaryStats stats(self, &m_history);
    // Compares the aggregate reads with the plain fetch as well as with the expected figures, so
    // the two ways of reading cannot drift apart unnoticed.
    const auto expectFetched = [&](qint64 count, double best) {
        const SessionComparisons comparisons = stats.loadComparisons();
        EXPECT_EQ(comparisons.earlierSessionCount, count);
        EXPECT_EQ(comparisons.bestEarlierCalmStretch, best);
        EXPECT_EQ(fetchedEarlier(self), std::pair(count, best));
    };
    expectFetched(2, 500);
    // Both earlier sessions lie before the week that starts on 13 June, so only the stretch can
    // earn a highlight: 650 s against 500 s.
    EXPECT_EQ(stats.highlight(stats.loadComparisons()), SessionHighlight::longestCalmStretch(650));

    // A session still waiting to be saved counts; so does the session itself, never.
    context().insert(scoring(80, 0, 700, berlin(6, 15, 9)));
    context().insert(self);
    expectFetched(3, 700);
    // 650 s no longer beats the best of 700 s, and the one other session in the week, on 15 June,
    // is too few for the steadiest.
    EXPECT_EQ(stats.highlight(stats.loadComparisons()), std::nullopt);

    // A row waiting to be deleted no longer counts.
    const auto rows = context().fetch(SessionFetch::startingIn(berlin(6, 12, 0), berlin(6, 13, 0))).value();
    // Guards the front() below and shows that the range holds just the session with the 500 s
    // stretch.
    ASSERT_EQ(rows.size(), 1u);
    context().remove(rows.front().key);
    expectFetched(2, 700);
}

TEST_F(SessionComparisonsTest, WithoutAReadableHistoryTheComparisonIsEmpty)
{
    const PostureSession session = scoring(95, 0, 600);
    EXPECT_EQ(SessionSummaryStats(session).loadComparisons(), SessionComparisons{});

    storeQuietly({scoring(80, 0, 100, berlin(6, 19, 9))});
    // Dropping the table makes the read fail although a session had been stored, and the result
    // has to equal the one without any history.
    ASSERT_TRUE(context().database().execute("DROP TABLE ZPOSTURESESSION").has_value());
    EXPECT_EQ(SessionSummaryStats(session, &m_history).loadComparisons(), SessionComparisons{});
    // Quietly: the history is not marked unreadable by a comparison.
    EXPECT_FALSE(m_history.lastReadFailed());
}
