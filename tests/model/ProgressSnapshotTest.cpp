/*
 * Checks the progress figures derived from a session history: the challenge of the week, its
 * count, and the snapshot that joins streaks, today's goals, level and badges. Sessions are sorted
 * into local calendar days first, and the results then depend on those days, the current instant
 * and the calendar. The tests therefore build instants from wall-clock times in a named zone.
 * Weeks run from Monday here, whatever first weekday the calendar has.
 */
#include "ProgressFixtures.h"

#include "app/model/ProgressSnapshot.h"
#include "app/model/SessionsByDay.h"

using namespace progress_test;

namespace {

// Builds the badge list of a history that has earned nothing. Entries follow the order of
// allCases, because the snapshot is compared with this list position by position; the other fields
// keep their defaults.
BadgeStatus::List lockedBadges()
{
    BadgeStatus::List list{};
    const auto badges = allCases<Badge>();
    for (std::size_t i = 0; i < badges.size(); ++i) {
        list[i].badge = badges[i];
    }
    return list;
}

} // namespace

TEST(WeeklyChallenge, RotatesEveryISOWeekFromTheAnchorMonday)
{
    struct Row {
        const char* name;
        const char* zone;
        Qt::DayOfWeek firstWeekday;
        QDate date;
        QTime time;
        WeeklyChallenge expected;
    };
    // The week of Monday 22 December 2025 has index 0, and the index modulo 4 picks the challenge.
    // Weeks before it need a remainder that is not negative: -1 gives 3 (uprightDays) and -103
    // gives 1 (resets), whereas the % operator in C++ would give -1 and -3. The two Sunday-first
    // rows on 28 December show that the calendar's own week start does not move the change away
    // from Monday.
    const Row rows[] = {
        {"anchor week", "Europe/Berlin", Qt::Monday, QDate(2025, 12, 22), QTime(0, 0), WeeklyChallenge::balancedDays},
        {"its last minute", "Europe/Berlin", Qt::Monday, QDate(2025, 12, 28), QTime(23, 59),
            WeeklyChallenge::balancedDays},
        {"its last minute, weeks from Sunday", "Europe/Berlin", Qt::Sunday, QDate(2025, 12, 28), QTime(23, 59),
            WeeklyChallenge::balancedDays},
        {"next Monday", "Europe/Berlin", Qt::Monday, QDate(2025, 12, 29), QTime(0, 0), WeeklyChallenge::resets},
        {"next Monday, weeks from Sunday", "Europe/Berlin", Qt::Sunday, QDate(2025, 12, 29), QTime(0, 0),
            WeeklyChallenge::resets},
        {"week after", "Europe/Berlin", Qt::Monday, QDate(2026, 1, 8), QTime(12, 0), WeeklyChallenge::checkIns},
        {"week before the anchor", "Europe/Berlin", Qt::Monday, QDate(2025, 12, 15), QTime(0, 0),
            WeeklyChallenge::uprightDays},
        {"four weeks on", "Europe/Berlin", Qt::Monday, QDate(2026, 1, 19), QTime(9, 0), WeeklyChallenge::balancedDays},
        {"103 weeks before", "Europe/Berlin", Qt::Monday, QDate(2024, 1, 1), QTime(9, 0), WeeklyChallenge::resets},
        {"a Sunday evening in New York", "America/New_York", Qt::Sunday, QDate(2025, 12, 28), QTime(21, 0),
            WeeklyChallenge::balancedDays},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The local date decides, not UTC: Sunday 21:00 in New York is already Monday 02:00 UTC,
        // yet the old challenge still holds.
        const Calendar calendar = calendarIn(row.zone, row.firstWeekday);
        EXPECT_EQ(currentWeeklyChallenge(at(calendar, row.date, row.time), calendar), row.expected);
    }
    // An infinite instant falls on no calendar day, so there is no week to count from and the
    // first challenge is returned.
    EXPECT_EQ(
        currentWeeklyChallenge(Date{std::numeric_limits<double>::infinity()}, berlin()), WeeklyChallenge::balancedDays);
}

TEST(WeeklyChallenge, RawValues)
{
    // Raw values 0 to 3 follow the order of the rotation. Numbers outside that range give nothing;
    // they are not wrapped round.
    EXPECT_EQ(fromRawInteger<WeeklyChallenge>(0), WeeklyChallenge::balancedDays);
    EXPECT_EQ(fromRawInteger<WeeklyChallenge>(3), WeeklyChallenge::uprightDays);
    EXPECT_EQ(fromRawInteger<WeeklyChallenge>(-1), std::nullopt);
    EXPECT_EQ(fromRawInteger<WeeklyChallenge>(4), std::nullopt);
    EXPECT_EQ(toRawInteger(WeeklyChallenge::checkIns), 2);
}

TEST(ChallengeProgress, CountsTheDaysOfThisISOWeek)
{
    // The same week of sessions, laid on each of the four challenge weeks from the anchor.
    struct Planned {
        qint64 day; // 0 is this week's Monday
        double good;
        double poor;
        qint64 breaks;
    };
    // Days -1 and 7 lie outside the week and must add nothing. Resets are 2 + 2 + 3 + 4 = 11,
    // without the 7 and 13 of the outer days. Check-ins are days 0, 1, 2 and 4; day 5 also reaches
    // 600 s, but in two sessions of 300 s, so the length is judged per session. Upright days are
    // 0, 1, 2 and 5: day 0 passes with 432 / 600 = 0.72, and day 4 fails with 0.5.
    const Planned week[] = {
        {-1, 500, 100, 7}, // last Sunday, balanced
        {0, 432, 168, 2}, // balanced
        {1, 600, 0, 2}, // balanced
        {2, 500, 100, 3}, // balanced
        {3, 0, 0, 4}, // breaks only
        {4, 300, 300, 0}, // Check-in only
        {5, 280, 20, 0}, // Upright only, from two short sessions
        {5, 280, 20, 0}, {7, 500, 100, 13}, // next Monday, balanced
    };
    struct Row {
        QDate monday;
        WeeklyChallenge challenge;
        qint64 count;
    };
    const Row rows[] = {
        {QDate(2025, 12, 22), WeeklyChallenge::balancedDays, 3},
        {QDate(2025, 12, 29), WeeklyChallenge::resets, 11},
        {QDate(2026, 1, 5), WeeklyChallenge::checkIns, 4},
        {QDate(2026, 1, 12), WeeklyChallenge::uprightDays, 4},
    };
    for (const Qt::DayOfWeek firstWeekday : {Qt::Monday, Qt::Sunday}) {
        const Calendar calendar = berlin(firstWeekday);
        for (const auto& row : rows) {
            SCOPED_TRACE(
                row.monday.toString(Qt::ISODate).toStdString() + (firstWeekday == Qt::Sunday ? " from Sunday" : ""));
            std::vector<PostureSession> sessions;
            for (const auto& entry : week) {
                sessions.push_back(session(
                    at(calendar, row.monday.addDays(entry.day), QTime(9, 30)), entry.good, entry.poor, entry.breaks));
            }
            // The last minute of the week is the hardest moment for the Sunday-first calendar,
            // whose own week has already turned by then and would leave out days 0 to 5.
            const Date sundayNight = at(calendar, row.monday.addDays(6), QTime(23, 59));
            EXPECT_EQ(ChallengeProgress::compute(SessionsByDay(sessions, calendar), sundayNight, calendar),
                (ChallengeProgress{row.challenge, row.count}));
        }
    }
}

TEST(ProgressSnapshot, EmptyHistory)
{
    const Calendar calendar = berlin();
    const Date now = at(calendar, QDate(2025, 12, 30));
    const ProgressSnapshot snapshot = ProgressSnapshot::compute({}, std::nullopt, now, calendar);
    EXPECT_EQ(snapshot, (ProgressSnapshot{{}, {}, {}, LevelProgress(0), lockedBadges(), {WeeklyChallenge::resets, 0}}));
    EXPECT_EQ(snapshot.unlockedBadgeCount(), 0);

    // Calibration alone unlocks the first badge, dated with the calibration instant and not with
    // now.
    const Date calibrated = at(calendar, QDate(2025, 12, 1));
    const ProgressSnapshot calibratedOnly = ProgressSnapshot::compute({}, calibrated, now, calendar);
    EXPECT_EQ(calibratedOnly.unlockedBadgeCount(), 1);
    EXPECT_EQ(calibratedOnly.badges[0].unlockedAt, calibrated);
}

TEST(ProgressSnapshot, TodayAndStreaksFromAHistory)
{
    const Calendar calendar = berlin();
    // As the history store hands it over.
    const QList<PostureSession> sessions{
        session(at(calendar, day(5)), 300), session(at(calendar, day(6)), 300, 0, 1),
        session(at(calendar, day(7), QTime(23, 30)), 1200, 0, 2), // runs into day 8
        session(at(calendar, day(8), QTime(8, 0)), 420, 180),
        session(at(calendar, day(8), QTime(0, 0)), 0, 0, 0), // nothing monitored, counts for nothing
    };
    // It is 10:00 on day 8. Days 5 to 8 all have monitored time, which makes the posture streak 4.
    // The points come to 5 + 45 + 10 = 60; the 300 s of day 5 earn none.
    const ProgressSnapshot snapshot
        = ProgressSnapshot::compute(sessions, std::nullopt, at(calendar, day(8), QTime(10, 0)), calendar);
    EXPECT_EQ(snapshot.postureStreak, (StreakStatus{{4, 4, false}, false}));
    // Breaks on days 6 and 7, none yet today.
    EXPECT_EQ(snapshot.movementStreak, (StreakStatus{{2, 2, false}, true}));
    // Today adds up day 8 only: 420 + 180 = 600 s, a share of 420 / 600 = 0.7, and no breaks.
    EXPECT_EQ(snapshot.today, (DailyGoals{600, 0.7, 0}));
    // Day 6: a break; day 7: a balanced day; day 8: a ten-minute session.
    EXPECT_EQ(snapshot.level, LevelProgress(5 + (10 + 10 + 25) + 10));
    EXPECT_EQ(snapshot.unlockedBadgeCount(), 2);

    // Yesterday's late session is not today's: nothing has counted yet this morning.
    const std::vector lateOnly{session(at(calendar, day(7), QTime(23, 30)), 1200, 0, 2)};
    const ProgressSnapshot morning
        = ProgressSnapshot::compute(lateOnly, std::nullopt, at(calendar, day(8), QTime(7, 0)), calendar);
    // A day that has not counted yet does not end a streak. Both stay at 1 from yesterday, and the
    // outer flag is true for as long as today is still open.
    EXPECT_EQ(morning.today, DailyGoals{});
    EXPECT_EQ(morning.postureStreak, (StreakStatus{{1, 1, false}, true}));
    EXPECT_EQ(morning.movementStreak, (StreakStatus{{1, 1, false}, true}));
}
