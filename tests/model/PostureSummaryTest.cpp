/*
 * Checks the score formula and the two levels of roll-up built on sessions. Sessions are added up
 * into a day, and a week is made from finished days, so whatever a day reports for an empty or
 * extreme input is what the week has to work with. Both summaries must score a pair of times as
 * the shared formula does, and both weigh neck load by monitored time.
 */
#include "app/model/DailyPostureSummary.h"
#include "app/model/PostureScore.h"
#include "app/model/PostureSession.h"
#include "app/model/WeeklyPostureSummary.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The count runs in seconds from 2001-01-01T00:00:00Z: 788,054,400 / 86,400 is 9,121 whole days,
// which lands on this Monday.
const Date monday{788'054'400}; // 2025-12-22T00:00:00Z

PostureSession session(double good, double poor, double loadKg)
{
    return PostureSession{.goodPostureDuration = good, .poorPostureDuration = poor, .averageNeckLoadKg = loadKg};
}

// Sets the two times directly instead of going through make, so a row can pair any good time with
// any total, such as 10 good out of 5.
DailyPostureSummary dayWithTimes(double good, double total)
{
    DailyPostureSummary day;
    day.goodPostureTime = good;
    day.totalMonitoredTime = total;
    return day;
}

} // namespace

TEST(PostureScore, IsOneHundredTimesGoodOverTotalRoundedAndClamped)
{
    struct Row {
        const char* name;
        double good;
        double total;
        std::optional<int> score;
    };
    // The total is looked at first: 0 or NaN gives 100 whatever the good time is. After that a
    // share that is not finite gives no score, and a finite one is rounded and held within 0 to
    // 100, so 10 of 5 (200) becomes 100 and -10 of 5 becomes 0. Multiplying before dividing
    // matters for the exact half: 250125 / 4350 is 57.5, which rounds to 58.
    const Row rows[] = {
        {"three quarters", 600, 800, 75},
        {"a third", 1, 3, 33},
        {"12.5 rounds away from zero", 1, 8, 13},
        // Good ÷ total × 100 gives 57.4999… here.
        {"an exact half computed in that order", 2501.25, 4350, 58},
        {"nothing monitored is perfect", 0, 0, 100},
        {"a total that is not a number monitored nothing", 10, notANumber, 100},
        {"more good than total", 10, 5, 100},
        {"negative good time", -10, 5, 0},
        {"infinite good time", infinity, 10, std::nullopt},
        {"good not a number", notANumber, 10, std::nullopt},
        {"both infinite", infinity, infinity, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(postureScore(row.good, row.total), row.score);
        // The summaries show a share that is not a number as 0.
        EXPECT_EQ(dayWithTimes(row.good, row.total).score(), row.score.value_or(0));
        WeeklyPostureSummary week;
        week.goodPostureTime = row.good;
        week.totalMonitoredTime = row.total;
        EXPECT_EQ(week.score(), row.score.value_or(0));
    }
}

TEST(DailyPostureSummary, AddsUpTheDaysSessions)
{
    PostureSession first = session(500, 100, 8.0);
    first.warningCount = 2;
    first.longestGoodStreak = 300;
    first.longestPoorStreak = 40;
    PostureSession second = session(1200, 600, 6.0);
    second.warningCount = 3;
    second.longestGoodStreak = 200;
    second.longestPoorStreak = 90;

    // Times and warnings add up, but a streak is the longest of any one session: 300 comes from
    // the first and 90 from the second. The load is (600 × 8 + 1800 × 6) / 2400 = 6.5, where a
    // plain mean would give 7.
    const DailyPostureSummary day = DailyPostureSummary::make(monday, {first, second});
    EXPECT_EQ(day.day, monday);
    EXPECT_EQ(day.sessionCount, 2);
    EXPECT_EQ(day.totalMonitoredTime, 2400);
    EXPECT_EQ(day.goodPostureTime, 1700);
    EXPECT_EQ(day.poorPostureTime, 700);
    EXPECT_EQ(day.warningCount, 5);
    EXPECT_EQ(day.longestGoodStreak, 300);
    EXPECT_EQ(day.longestPoorStreak, 90);
    // 600 s at 8 kg and 1800 s at 6 kg.
    EXPECT_DOUBLE_EQ(day.averageNeckLoadKg, 6.5);

    // A session without monitored time is still counted, but its 9.0 kg has no weight. With
    // nothing to divide by, the average falls back to 5.4.
    const DailyPostureSummary unmonitored = DailyPostureSummary::make(monday, {session(0, 0, 9.0)});
    EXPECT_EQ(unmonitored.sessionCount, 1);
    EXPECT_EQ(unmonitored.averageNeckLoadKg, 5.4);
    EXPECT_EQ(unmonitored.score(), 100);
    EXPECT_EQ(DailyPostureSummary::make(monday, {}), (DailyPostureSummary{.day = monday}));
}

TEST(PostureSummaries, NudgeCountsFromAStoreSaturateInsteadOfOverflowing)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    PostureSession huge = session(10, 0, 5.4);
    // One below the maximum plus 5 would overflow a signed integer, which is undefined behaviour
    // in C++, so the sum has to stop at the limit. The week then adds two days already at the
    // maximum and must stop there again.
    huge.warningCount = most - 1;
    PostureSession more = session(10, 0, 5.4);
    more.warningCount = 5;
    const DailyPostureSummary day = DailyPostureSummary::make(monday, {huge, more});
    EXPECT_EQ(day.warningCount, most);
    EXPECT_EQ(WeeklyPostureSummary::make(monday, {day, day}).warningCount, most);

    PostureSession negative = session(10, 0, 5.4);
    // The lower end holds as well. Negative counts are summed as they are, not raised to 0.
    negative.warningCount = std::numeric_limits<qint64>::min();
    EXPECT_EQ(DailyPostureSummary::make(monday, {negative, negative}).warningCount, std::numeric_limits<qint64>::min());
}

TEST(DailyPostureSummary, EqualityComparesEveryField)
{
    const DailyPostureSummary day = DailyPostureSummary::make(monday, {session(600, 200, 7.0)});
    DailyPostureSummary other = day;
    EXPECT_EQ(day, other);
    other.longestPoorStreak = 1;
    EXPECT_NE(day, other);
}

TEST(WeeklyPostureSummary, WeighsTheDaysLoadByMonitoredTime)
{
    QList<DailyPostureSummary> days;
    // Only the third day has monitored time. The other six carry the fallback load of 5.4, and a
    // plain mean over seven days would give about 5.63; weighing by time leaves the week at 7.0.
    for (int i = 0; i < 7; ++i) {
        const Date day = monday.addingSeconds(i * 86'400.0);
        days.append(
            i == 2 ? DailyPostureSummary::make(day, {session(3000, 600, 7.0)}) : DailyPostureSummary::make(day, {}));
    }
    const WeeklyPostureSummary week = WeeklyPostureSummary::make(monday, days);
    EXPECT_EQ(week.weekStart, monday);
    EXPECT_EQ(week.perDay, days);
    EXPECT_EQ(week.totalMonitoredTime, 3600);
    EXPECT_EQ(week.goodPostureTime, 3000);
    EXPECT_DOUBLE_EQ(week.averageNeckLoadKg, 7.0);

    QList<DailyPostureSummary> emptyDays;
    for (int i = 0; i < 7; ++i) {
        emptyDays.append(DailyPostureSummary::make(monday.addingSeconds(i * 86'400.0), {}));
    }
    // The days stay in the list even when nothing was monitored, so a week without data still has
    // seven entries.
    const WeeklyPostureSummary empty = WeeklyPostureSummary::make(monday, emptyDays);
    EXPECT_EQ(empty.perDay.size(), 7);
    EXPECT_EQ(empty.totalMonitoredTime, 0);
    EXPECT_EQ(empty.warningCount, 0);
    EXPECT_EQ(empty.averageNeckLoadKg, 5.4);
}
