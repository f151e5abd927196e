/*
 * Tables of day sets, sessions and clock times pin down how streaks, daily goals, the streak
 * reminder and the hour text come out, mostly at their edges. Days are small numbers that day()
 * and ordinal() turn into dates and set entries; day 4 is the 23-hour day in Berlin. The streak
 * tests first check the run rules on bare day sets, then how sessions turn into days. The current
 * time is passed in rather than read from the machine.
 */
#include "ProgressFixtures.h"

#include "app/model/DailyGoals.h"
#include "app/model/HourOfDayText.h"
#include "app/model/StreakInfo.h"
#include "app/model/StreakStatus.h"

#include <limits>

using namespace progress_test;

namespace {

DaySet days(std::initializer_list<qint64> numbers)
{
    std::vector<qint64> ordinals;
    for (const qint64 n : numbers) {
        ordinals.push_back(ordinal(n));
    }
    return DaySet(std::move(ordinals));
}

} // namespace

TEST(Streak, RunsOverDaySets)
{
    struct Row {
        const char* name;
        // The list does not own its numbers. Their array lives as long as rows because each Row is
        // initialised in place; a copy of a Row must not outlive the table.
        std::initializer_list<qint64> days;
        qint64 today;
        qint64 longest;
        qint64 current;
        bool usedGraceDay;
    };
    // Second row, with today as 8: day 8 counts, the gap at 7 is bridged, 6 and 5 count, and the
    // gap at 4 ends the run, giving 3 with the grace day used. The longest run is 1, 2, 3, 5, 6
    // across the gap at 4, so 5: a bridged day adds nothing to the length. An empty today is not a
    // gap, and a gap with no counted day right behind it leaves the grace day unused.
    const Row rows[] = {
        {"nothing counted", {}, 8, 0, 0, false},
        {"grace day bridged once, chain restarts at the second gap", {1, 2, 3, 5, 6, 8}, 8, 5, 3, true},
        {"today still open keeps yesterday's run", {5, 6, 7}, 8, 3, 3, false},
        {"yesterday is the grace day", {5, 6}, 8, 2, 2, true},
        {"today, yesterday and the day before empty", {3, 4, 5}, 8, 3, 0, false},
        {"two missing days end the chain", {5, 6, 9}, 9, 2, 1, false},
        {"missing day at the far end bridges nothing", {7, 8}, 8, 2, 2, false},
        {"single day", {8}, 8, 1, 1, false},
        {"every other day", {2, 4, 6, 8}, 8, 2, 2, true},
        {"run between two gaps carries", {1, 2, 4, 6, 7}, 7, 3, 3, true},
        {"run across the change to summer time", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 8, 9, 9, false},
        {"days after today count for the longest run only", {8, 9, 10, 11}, 5, 4, 0, false},
    };
    const Calendar calendar = berlin();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DaySet set = days(row.days);
        const Date now = at(calendar, day(row.today), QTime(10, 0));
        EXPECT_EQ(StreakInfo::longestRun(set), row.longest);
        EXPECT_EQ(StreakInfo::currentRun(set, now, calendar), (StreakInfo::Run{row.current, row.usedGraceDay}));
        EXPECT_EQ(StreakInfo::over(set, now, calendar),
            (StreakInfo{row.current, std::max(row.longest, row.current), row.usedGraceDay}));
    }
}

TEST(Streak, DaysAreLocalCalendarDays)
{
    // Just after midnight and just before the next: UTC dates differ from local ones in both
    // offsets, and day 4 has only 23 hours.
    const Calendar calendar = berlin();
    std::vector<PostureSession> sessions;
    for (qint64 n = 0; n <= 8; ++n) {
        // 00:30 in Berlin is 22:30 or 23:30 UTC of the day before, while 23:45 is still the same
        // UTC date, so grouping by UTC would give different days.
        sessions.push_back(session(at(calendar, day(n), QTime(0, 30)), 60));
        sessions.push_back(session(at(calendar, day(n), QTime(23, 45)), 60));
    }
    // Runs past midnight into day 10, but belongs to day 9.
    sessions.push_back(session(at(calendar, day(9), QTime(23, 50)), 1800));
    const Date now = at(calendar, day(10), QTime(9, 0));
    // Days 0 to 9 make ten. Day 10 has no session of its own but is today, so it does not break
    // the run.
    EXPECT_EQ(StreakInfo::posture(sessions, now, calendar), (StreakInfo{10, 10, false}));

    // The same instants read in New York fall on other days.
    const Calendar newYork = calendarIn("America/New_York");
    // New York is five or six hours behind, so the 00:30 session of day 0 moves to the evening
    // before and the run becomes eleven days long.
    EXPECT_NE(StreakInfo::posture(sessions, now, newYork), (StreakInfo{10, 10, false}));
}

TEST(Streak, PostureCountsMonitoredTimeAndMovementCountsBreaks)
{
    const Calendar calendar = berlin();
    // The numbers after the start are upright seconds, poor seconds and breaks.
    const std::vector<PostureSession> sessions{
        session(at(calendar, day(6)), 0, 0, 2), // breaks only: movement day
        session(at(calendar, day(7)), 300), // monitored only: posture day
        session(at(calendar, day(7), QTime(15, 0)), 1), // a second session of the day counts once
        session(at(calendar, day(8)), 0, 30, -4), // poor time counts; negative breaks do not
        // No calendar day: counts for nothing.
        session(Date{std::numeric_limits<double>::quiet_NaN()}, 300, 0, 2),
        session(Date{std::numeric_limits<double>::infinity()}, 300, 0, 2),
    };
    const Date now = at(calendar, day(8), QTime(20, 0));
    // Day 6 has no monitored time, so the posture run is days 7 and 8.
    EXPECT_EQ(StreakInfo::posture(sessions, now, calendar), (StreakInfo{2, 2, false}));
    // Day 7 is the grace day of the movement streak.
    EXPECT_EQ(StreakInfo::movement(sessions, now, calendar), (StreakInfo{1, 1, true}));
    EXPECT_EQ(StreakInfo::posture({}, now, calendar), StreakInfo{});
}

TEST(DailyGoals, ClosingRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::vector<PostureSession> sessions;
        DailyGoals expected;
        int closed;
    };
    const Date noon = at(berlin(), day(0));
    // Expected values are the longest session in seconds, the upright fraction and the breaks. The
    // fraction exists only from 600 monitored seconds in total, and 600 seconds in one session
    // close the session goal. Sessions of 200 + 100 and 300 seconds give 500 upright out of 600,
    // about 0.83, which closes the upright goal alone. Both 0.7 and 600 are inclusive, and Reset
    // needs two breaks.
    const Row rows[] = {
        {"no sessions", {}, {0, std::nullopt, 0}, 0},
        {"599 s is short of both bounds", {session(noon, 599)}, {599, std::nullopt, 0}, 0},
        {"two short sessions reach the upright bound", {session(noon, 200, 100), session(noon, 300)},
            {300, 500.0 / 600, 0}, 1},
        {"balanced day", {session(noon, 432, 168, 1), session(noon, 0, 0, 1)}, {600, 0.72, 2}, 3},
        {"exactly 70 % upright", {session(noon, 420, 180)}, {600, 0.7, 0}, 2},
        {"one break leaves Reset open", {session(noon, 0, 0, 1)}, {0, std::nullopt, 1}, 0},
        {"negative breaks add nothing", {session(noon, 0, 0, 2), session(noon, 0, 0, -3)}, {0, std::nullopt, 2}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DailyGoals goals = DailyGoals::compute(row.sessions);
        EXPECT_EQ(goals.longestSession, row.expected.longestSession);
        // Fatal on a mismatch, because the next step dereferences both optionals after testing
        // only one.
        ASSERT_EQ(goals.uprightFraction.has_value(), row.expected.uprightFraction.has_value());
        if (goals.uprightFraction) {
            EXPECT_DOUBLE_EQ(*goals.uprightFraction, *row.expected.uprightFraction);
        }
        EXPECT_EQ(goals.resets, row.expected.resets);
        EXPECT_EQ(goals.closedCount(), row.closed);
        EXPECT_EQ(goals.allClosed(), row.closed == 3);
    }

    const DailyGoals notANumber = DailyGoals::compute(std::vector{session(noon, nan, 600)});
    EXPECT_FALSE(notANumber.isClosed(DailyGoal::upright));
    // The sum of breaks stops at the largest value; a plain signed addition of 5 would overflow.
    const DailyGoals saturated = DailyGoals::compute(
        std::vector{session(noon, 0, 0, std::numeric_limits<qint64>::max()), session(noon, 0, 0, 5)});
    EXPECT_EQ(saturated.resets, std::numeric_limits<qint64>::max());
}

TEST(StreakStatus, ReminderDate)
{
    const Calendar calendar = berlin();
    const auto tonight = [&](qint64 n) { return std::optional(at(calendar, day(n), QTime(19, 0))); };
    struct Row {
        const char* name;
        StreakStatus status;
        QTime now;
        std::optional<Date> expected;
    };
    // Each status is the streak followed by whether it is at risk. 19:00 itself already counts as
    // too late for today, so the reminder moves to tomorrow, or disappears if the grace day is
    // used. From 01:00 on day 4 to 19:00 on day 5 is 41 hours, not 42, so the date has to come
    // from the calendar and not from adding fixed seconds.
    const Row rows[] = {
        {"no streak", {{0, 4, false}, false}, QTime(8, 0), std::nullopt},
        {"at risk before seven", {{3, 3, false}, true}, QTime(18, 59), tonight(4)},
        {"at risk at seven, grace day left", {{3, 3, false}, true}, QTime(19, 0), tonight(5)},
        {"at risk at seven on the grace day", {{3, 3, true}, true}, QTime(19, 0), std::nullopt},
        {"at risk at half past seven on the grace day", {{1, 3, true}, true}, QTime(19, 30), std::nullopt},
        {"not at risk in the morning", {{3, 3, false}, false}, QTime(8, 0), tonight(5)},
        {"not at risk in the morning of a short day", {{3, 3, false}, false}, QTime(1, 0), tonight(5)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Day 4 is the 23-hour day.
        EXPECT_EQ(row.status.reminderDate(at(calendar, day(4), row.now), calendar), row.expected);
    }

    // Samoa skipped 30 December 2011 entirely: the next existing time after its 19:00 is
    // midnight starting the 31st.
    const Calendar apia = calendarIn("Pacific/Apia");
    // Not at risk on the 29th, so the reminder is due on the following day, which is the one that
    // does not exist.
    const StreakStatus alive{{2, 2, false}, false};
    const auto reminder = alive.reminderDate(at(apia, QDate(2011, 12, 29), QTime(8, 0)), apia);
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->toDateTime(), QDateTime(QDate(2011, 12, 31), QTime(0, 0), QTimeZone("Pacific/Apia")));
}

TEST(HourOfDayText, HourAloneInTheCalendarsLocaleUnlessThatIsABareNumber)
{
    const Date now = at(berlin(), day(2));
    // U+202F is a narrow no-break space; a plain space in the expected text would not match. The
    // locale under test travels inside the calendar.
    const struct {
        QLocale locale;
        int hour;
        QString text;
    } rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 5, QStringLiteral("5\u202FAM")},
        {QLocale(QLocale::English, QLocale::UnitedStates), 20, QStringLiteral("8\u202FPM")},
        {QLocale(QLocale::German, QLocale::Germany), 8, QStringLiteral("08 Uhr")},
        // The hour alone is "HH" there: "at 19" would read as a count.
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 19, QStringLiteral("19:00")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 5, QStringLiteral("05:00")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale.name().toStdString() + " " + std::to_string(row.hour));
        EXPECT_EQ(hourOfDayText(row.hour, now, calendarIn("Europe/Berlin", Qt::Monday, row.locale)), row.text);
    }
    // 02:00 does not exist on day 4; the clock reads 03:00 then.
    EXPECT_EQ(hourOfDayText(2, at(berlin(), day(4)), berlin()), QStringLiteral("3\u202FAM"));
    // Not an hour: the current one.
    EXPECT_EQ(hourOfDayText(24, at(berlin(), day(2), QTime(14, 30)), berlin()), QStringLiteral("2\u202FPM"));
}
