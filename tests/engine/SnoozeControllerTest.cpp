/*
 * Checks how a snooze pauses a session, blocks auto-start and lets both go again, on a scheduler
 * whose clocks the tests move by hand. Typically a test starts a session, snoozes it, advances
 * time and then reads the end time, the session's pause reason and block flag, and the number of
 * timers still pending. The fixture's resume action counts its calls before handing over to the
 * coordinator, which tells a real resume from a snooze that was merely dropped. The length tests
 * need no scheduler, as they pass in the instant and the calendar.
 */
#include "tests/engine/LifecycleFixture.h"

#include <QSignalSpy>

#include <string>

namespace stelvane {
namespace {

using test::LifecycleFixture;
using Duration = SnoozeController::Duration;

class SnoozeTest : public LifecycleFixture {
protected:
    SnoozeTest()
    {
        snooze.setResumeMonitoring([this] {
            ++resumeActions;
            coordinator.resumeAfterSnooze();
        });
    }

    // Read once, when the fixture is built, so later expectations can be written as offsets from
    // it even after the clock has moved.
    Date start = scheduler.now();
    int resumeActions = 0;
};

TEST_F(SnoozeTest, DoesNothingWithoutASession)
{
    snooze.snooze(Duration::oneHour, start);
    EXPECT_FALSE(snooze.snoozedUntil());
    EXPECT_FALSE(session.autoStartSuppressed);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(SnoozeTest, PausesAndBlocksAutoStartUntilItsEndTime)
{
    session.start();
    QSignalSpy changes(&snooze, &SnoozeController::snoozedUntilChanged);
    snooze.snooze(Duration::fifteenMinutes, start);
    EXPECT_EQ(snooze.snoozedUntil(), start.addingSeconds(900.0));
    EXPECT_TRUE(snooze.isSnoozed());
    EXPECT_TRUE(session.autoStartSuppressed);
    EXPECT_EQ(session.reason, SessionPauseReason::user);

    // 899.5 s and then 0.5 s add up to exactly 900 s, so the end can come neither half a second
    // early nor late.
    scheduler.advanceSeconds(899.5);
    EXPECT_TRUE(snooze.isSnoozed());
    EXPECT_EQ(resumeActions, 0);

    scheduler.advanceSeconds(0.5);
    EXPECT_FALSE(snooze.snoozedUntil());
    EXPECT_FALSE(session.autoStartSuppressed);
    EXPECT_EQ(session.reason, std::nullopt);
    EXPECT_EQ(resumeActions, 1);
    // One change when the end time was set and one when it was cleared.
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(SnoozeTest, AWallClockThatJumpedPastTheEndIsNoticedWithinAMinute)
{
    session.start();
    snooze.snooze(Duration::oneHour, start);
    // The machine slept for two hours: the wall clock moved, the continuous clock did not.
    scheduler.setWallClock(start.addingSeconds(7200.0));
    // Only 60 s pass on the continuous clock although the snooze was for 3600 s. One long timer
    // would miss this: the wait has to look at the wall clock again at least once a minute.
    scheduler.advanceSeconds(59.0);
    EXPECT_TRUE(snooze.isSnoozed());
    scheduler.advanceSeconds(1.0);
    EXPECT_FALSE(snooze.isSnoozed());
    EXPECT_EQ(session.reason, std::nullopt);
}

TEST_F(SnoozeTest, ASecondSnoozeReplacesTheEndAndTheWait)
{
    session.start();
    snooze.snooze(Duration::fifteenMinutes, start);
    scheduler.advanceSeconds(600.0);
    snooze.snooze(Duration::oneHour, scheduler.now());
    // 600 s already gone plus 3600 s from now gives 4200 s after the start. The single pending
    // timer shows that the first wait was cancelled, not left beside the new one.
    EXPECT_EQ(snooze.snoozedUntil(), start.addingSeconds(4200.0));
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    // 600 + 300 = 900 s is where the first snooze would have ended, so the pause must still hold
    // here. Another 3300 s reach 4200 s.
    scheduler.advanceSeconds(300.0);
    EXPECT_EQ(session.reason, SessionPauseReason::user);
    scheduler.advanceSeconds(3300.0);
    EXPECT_EQ(session.reason, std::nullopt);
    EXPECT_EQ(resumeActions, 1);
}

TEST_F(SnoozeTest, AnEarlyResumeEndsItAtOnce)
{
    session.start();
    snooze.snooze(Duration::oneHour, start);
    scheduler.advanceSeconds(100.0);
    snooze.resume();
    EXPECT_EQ(session.reason, std::nullopt);
    EXPECT_FALSE(session.autoStartSuppressed);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Nothing left to resume.
    session.autoStartSuppressed = true;
    // The flag was set by hand, without a snooze behind it. A resume that finds no snooze must
    // neither call the action again nor clear a block it did not set.
    snooze.resume();
    EXPECT_EQ(resumeActions, 1);
    EXPECT_TRUE(session.autoStartSuppressed);
}

TEST_F(SnoozeTest, WithoutAResumeActionTheSessionResumesItself)
{
    session.start();
    snooze.setResumeMonitoring({});
    snooze.snooze(Duration::fifteenMinutes, start);
    snooze.resume();
    EXPECT_EQ(session.reason, std::nullopt);
}

TEST_F(SnoozeTest, AStoppedSessionKeepsAutoStartBlockedUntilTheEndTime)
{
    session.start();
    snooze.snooze(Duration::fifteenMinutes, start);
    session.stop();
    // The two queries part here: the end time outlives the stopped session and keeps the block,
    // while isSnoozed() is already false.
    EXPECT_FALSE(snooze.isSnoozed());
    EXPECT_TRUE(snooze.snoozedUntil());
    EXPECT_TRUE(session.autoStartSuppressed);

    scheduler.advanceSeconds(900.0);
    EXPECT_FALSE(snooze.snoozedUntil());
    EXPECT_FALSE(session.autoStartSuppressed);
    // Reaching the end lifts the block but must not start the stopped session again.
    EXPECT_FALSE(session.monitoring);
}

TEST_F(SnoozeTest, ANewSessionDropsTheSnoozeWithoutResuming)
{
    session.start();
    snooze.snooze(Duration::oneHour, start);
    session.stop();
    // Starting anew clears the end time, the block and the timer. The resume action stays
    // uncalled, since the new session begins without a pause.
    session.start();
    EXPECT_FALSE(snooze.snoozedUntil());
    EXPECT_FALSE(session.autoStartSuppressed);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(resumeActions, 0);
    EXPECT_EQ(session.reason, std::nullopt);
}

struct LengthCase {
    // Becomes part of the test's name, so it must be unique among the rows and free of spaces.
    const char* name;
    Duration duration;
    const char* zone;
    double unixNow;
    double expected;
};

class SnoozeLengthTest : public ::testing::TestWithParam<LengthCase> { };

TEST_P(SnoozeLengthTest, EndsAfterTheDurationOrAtTheCalendarsNextDay)
{
    const LengthCase& row = GetParam();
    const Calendar calendar(QTimeZone(row.zone), Qt::Monday, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_DOUBLE_EQ(
        SnoozeController::length(row.duration, Date::fromUnixSeconds(row.unixNow), calendar), row.expected);
}

// Until tomorrow runs to the next day's start but lasts at least 60 s: 30 s before midnight gives
// 60, while 61 s before gives 61. From 00:30, the 23-hour day leaves 22.5 hours and the 25-hour
// day 24.5.
INSTANTIATE_TEST_SUITE_P(Rows, SnoozeLengthTest,
    ::testing::Values(LengthCase{"FifteenMinutes", Duration::fifteenMinutes, "Europe/Berlin", 1'714'982'400, 900},
        LengthCase{"OneHour", Duration::oneHour, "Europe/Berlin", 1'714'982'400, 3600},
        // 10:00 on an ordinary day.
        LengthCase{"Morning", Duration::untilTomorrow, "Europe/Berlin", 1'714'982'400, 14 * 3600},
        LengthCase{"ThirtySecondsBeforeMidnight", Duration::untilTomorrow, "Europe/Berlin", 1'715'032'770, 60},
        LengthCase{"SixtyOneSecondsBeforeMidnight", Duration::untilTomorrow, "Europe/Berlin", 1'715'032'739, 61},
        // 00:30 on the 23-hour and the 25-hour day.
        LengthCase{"SpringForward", Duration::untilTomorrow, "Europe/Berlin", 1'711'841'400, 22.5 * 3600},
        LengthCase{"FallBack", Duration::untilTomorrow, "Europe/Berlin", 1'729'981'800, 24.5 * 3600},
        // 23:00 before a day that starts at 01:00 because its midnight is skipped.
        LengthCase{"MissingMidnight", Duration::untilTomorrow, "America/Sao_Paulo", 1'541'296'800, 3600}),
    [](const ::testing::TestParamInfo<LengthCase>& param) { return std::string(param.param.name); });

TEST(SnoozeDurationTest, RawValuesAreTheCaseNames)
{
    EXPECT_EQ(toRaw(Duration::untilTomorrow), QStringLiteral("untilTomorrow"));
    EXPECT_EQ(fromRaw<Duration>(u"fifteenMinutes"), Duration::fifteenMinutes);
    // An unknown raw value gives no case at all instead of falling back to some default.
    EXPECT_EQ(fromRaw<Duration>(u"tomorrow"), std::nullopt);
    EXPECT_EQ(allCases<Duration>().size(), 3u);
}

} // namespace
} // namespace stelvane
