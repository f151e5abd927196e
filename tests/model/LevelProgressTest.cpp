/*
 * Checks how sessions turn into experience points, levels and weekly scores. Sessions are grouped
 * by day in the given calendar, and earnedXP works on those groups together with the current
 * moment. Its total combines points for sessions, breaks and balanced days with a bonus for each
 * finished week that beat the one before.
 */
#include "ProgressFixtures.h"

#include "app/model/LevelProgress.h"
#include "app/model/SessionsByDay.h"

#include <limits>

using namespace progress_test;

TEST(LevelProgress, LevelFromXP)
{
    struct Row {
        qint64 xp;
        qint64 index;
        qint64 storedXP;
        const char* name;
        double progress;
    };
    // Progress is the share of the way from this level's start to the next one's: 299 is 199 of
    // the 200 points between 100 and 300, and 2000 is 400 of the 900 between 1600 and 2500. The
    // last level has no next one and reports 1.0. Negative points are stored as 0.
    const Row rows[] = {
        {-40, 0, 0, "Seedling", 0.0},
        {0, 0, 0, "Seedling", 0.0},
        {99, 0, 99, "Seedling", 0.99},
        {100, 1, 100, "Upright", 0.0},
        {299, 1, 299, "Upright", 0.995},
        {300, 2, 300, "Aligned", 0.0},
        {800, 3, 800, "Steady", 0.5},
        {1000, 4, 1000, "Balanced", 0.0},
        {2000, 5, 2000, "Poised", 400.0 / 900.0},
        {2500, 6, 2500, "Zen", 1.0},
        {9000, 6, 9000, "Zen", 1.0},
        {std::numeric_limits<qint64>::max(), 6, std::numeric_limits<qint64>::max(), "Zen", 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.xp);
        const LevelProgress level(row.xp);
        EXPECT_EQ(level.index(), row.index);
        EXPECT_EQ(level.xp(), row.storedXP);
        EXPECT_EQ(level.name(), QString::fromLatin1(row.name));
        EXPECT_DOUBLE_EQ(level.progressToNextLevel(), row.progress);
    }
}

TEST(LevelProgress, WeekScore)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        double good;
        double total;
        std::optional<qint64> score;
    };
    // The score is a whole percentage with halves rounded up, and there is none below 900 s of
    // total time, however good the share. For 2501.25 of 4350 the percentage is exactly 57.5;
    // dividing before multiplying by 100 can land just under the half and give 57.
    const Row rows[] = {
        {"40 %", 400, 1000, 40},
        {"55 %", 522.5, 950, 55},
        {"69.5 % rounds up", 695, 1000, 70},
        {"49.5 % rounds up", 495, 1000, 50},
        {"an exact half computed as 100 × good ÷ total", 2501.25, 4350, 58},
        {"exactly 15 minutes", 0, 900, 0},
        {"under 15 minutes", 899, 899.9, std::nullopt},
        {"total not a number", 400, nan, std::nullopt},
        // The share must be finite before it becomes an integer.
        {"good not a number", nan, 1000, std::nullopt},
        {"good infinite", infinity, 1000, std::nullopt},
        {"both infinite", infinity, infinity, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LevelProgress::weekScore(row.good, row.total), row.score);
    }
}

TEST(LevelProgress, DailyXP)
{
    struct Row {
        const char* name;
        std::vector<std::tuple<double, double, qint64>> sessions; // good, poor, breaks
        qint64 xp;
    };
    // The sums show the parts: 10 for a session of at least 600 s, good and poor time together, 5
    // for each break, and 25 for a balanced day. The first row has 432 of 600 s, or 72 %, and two
    // breaks, so it earns all three. With 400 of 600 s the share is under 70 % and the 25 are
    // missing.
    const Row rows[] = {
        {"balanced day", {{432, 168, 2}}, 10 + 10 + 25},
        {"one break short of balanced", {{432, 168, 1}}, 10 + 5},
        {"two ten-minute sessions", {{600, 0, 0}, {0, 700, 0}}, 20},
        {"599.9 s is no ten-minute session", {{599.9, 0, 0}}, 0},
        {"breaks without monitored time", {{0, 0, 3}}, 15},
        {"negative breaks", {{0, 0, -5}}, 0},
        {"upright below 70 % leaves the day unbalanced", {{400, 200, 2}}, 10 + 10},
    };
    const Calendar calendar = berlin();
    // The sessions share one day with the current moment, so no weekly bonus can enter these
    // totals.
    const Date now = at(calendar, day(1));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<PostureSession> sessions;
        for (const auto& [good, poor, breaks] : row.sessions) {
            sessions.push_back(session(at(calendar, day(1), QTime(9, 0)), good, poor, breaks));
        }
        EXPECT_EQ(LevelProgress::earnedXP(SessionsByDay(sessions, calendar), now, calendar), row.xp);
    }

    // A corrupt break count saturates instead of wrapping the total negative.
    const std::vector huge{session(now, 0, 0, std::numeric_limits<qint64>::max() / 2), session(now, 600)};
    // Five points for each of max / 2 breaks is about two and a half times the limit, and the ten
    // points of the second session must not push the saturated total over it.
    EXPECT_EQ(
        LevelProgress::earnedXP(SessionsByDay(huge, calendar), now, calendar), std::numeric_limits<qint64>::max());
}

TEST(LevelProgress, ImprovedWeeks)
{
    struct Entry {
        qint64 day;
        QTime time;
        double good;
        // Includes the good time; the loop below passes the difference as poor time.
        double total;
    };
    struct Row {
        const char* name;
        std::vector<Entry> entries;
        qint64 today;
        Qt::DayOfWeek firstWeekday;
        qint64 improved;
        qint64 xp;
    };
    // Day -2 is Monday 24 March 2025; days 5 and 12 are the next two Mondays, day 11 a Sunday.
    const QTime noon(12, 0);
    // Each improved week adds 50 to the 10 for each session of at least 600 s, so two sessions and
    // one improvement make 70. In the last row the two 500 s sessions earn nothing and are each
    // too short for a score, but together they reach 60 % of 1000 s and beat the 40 % before: 10 +
    // 50. A week is compared only with the one directly before it, so a gap gives no bonus.
    const Row rows[] = {
        {"55 % of 950 s beats 40 % of 1000 s", {{-2, noon, 400, 1000}, {5, noon, 522.5, 950}}, 12, Qt::Monday, 1, 70},
        {"first week under 15 minutes", {{-2, noon, 359.6, 899}, {5, noon, 522.5, 950}}, 12, Qt::Monday, 0, 20},
        {"equal scores", {{-2, noon, 700, 1000}, {5, noon, 700, 1000}}, 12, Qt::Monday, 0, 20},
        {"the running week never counts", {{-2, noon, 400, 1000}, {5, noon, 400, 1000}, {12, noon, 900, 1000}}, 13,
            Qt::Monday, 0, 30},
        {"previous week missing", {{-2, noon, 400, 1000}, {12, noon, 600, 1000}}, 19, Qt::Monday, 0, 20},
        {"two improvements in a row", {{-2, noon, 400, 1000}, {5, noon, 500, 1000}, {12, noon, 600, 1000}}, 19,
            Qt::Monday, 2, 130},
        {"a Sunday ends its ISO week whatever the first weekday",
            {{-2, noon, 400, 1000}, {11, QTime(23, 30), 550, 1000}}, 12, Qt::Sunday, 1, 70},
        {"weeks are summed over all their days", {{-2, noon, 400, 1000}, {5, noon, 300, 500}, {11, noon, 300, 500}}, 12,
            Qt::Monday, 1, 60},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // With Sunday as first weekday, day 11 would open a new, still running week if the count
        // followed the calendar's setting.
        const Calendar calendar = berlin(row.firstWeekday);
        std::vector<PostureSession> sessions;
        for (const auto& entry : row.entries) {
            sessions.push_back(session(at(calendar, day(entry.day), entry.time), entry.good, entry.total - entry.good));
        }
        const SessionsByDay byDay(sessions, calendar);
        // On day 12, a Monday, the week of days 5 to 11 has just closed and counts; day 13 leaves
        // the week that began on day 12 still running.
        const Date now = at(calendar, day(row.today), QTime(9, 0));
        EXPECT_EQ(LevelProgress::improvedWeekCount(byDay, now, calendar), row.improved);
        EXPECT_EQ(LevelProgress::earnedXP(byDay, now, calendar), row.xp);
    }
}
