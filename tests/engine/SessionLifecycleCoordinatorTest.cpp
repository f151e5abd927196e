/*
 * Checks how lock, sleep and headphone events reach a session through SessionLifecycleCoordinator,
 * with fakes on all sides. A lock or sleep adds its member to the session's suppression and, when
 * the pause setting is on, pauses a running session for the system; the activity is given up
 * during such a pause and taken again afterwards. CoordinatorTest starts the coordinator in
 * SetUp(), while tests built straight on LifecycleFixture start it themselves, because the
 * machine's state at launch has to be set first.
 */
#include "tests/engine/LifecycleFixture.h"

#include <string>

namespace stelvane {
namespace {

using test::LifecycleFixture;
using Reason = std::optional<SessionPauseReason>;
// No pause reason. That is also what a session that hasn't started reports, so the NoSession row
// uses it too.
constexpr Reason running = std::nullopt;
constexpr Reason byUser = SessionPauseReason::user;
constexpr Reason bySystem = SessionPauseReason::system;

// One kind of machine event: what begins it, what ends it and the member it stands for.
struct MachineEvent {
    const char* name;
    void (SystemStateEvents::*begins)();
    void (SystemStateEvents::*ends)();
    AlertSuppression member;
};

// System sleep and display sleep share one member, so the two can't be told apart in the
// suppression.
const MachineEvent machineEvents[] = {
    {"ScreenLock", &SystemStateEvents::screenLocked, &SystemStateEvents::screenUnlocked,
        AlertSuppression::screenLocked()},
    {"SystemSleep", &SystemStateEvents::willSleep, &SystemStateEvents::didWake, AlertSuppression::asleep()},
    {"DisplaySleep", &SystemStateEvents::screensDidSleep, &SystemStateEvents::screensDidWake,
        AlertSuppression::asleep()},
};

class CoordinatorTest : public LifecycleFixture {
protected:
    void SetUp() override { coordinator.start(); }

    void emitEvent(void (SystemStateEvents::*signal)()) { (system.*signal)(); }
};

// The situation when the machine locks or sleeps, and where the session stands while it is
// suppressed and after the last reason ended.
struct Outcome {
    const char* name;
    std::function<void(CoordinatorTest&)> before;
    std::function<void(CoordinatorTest&)> whileSuppressed;
    Reason pausedDuring;
    // In the rows where a session has started, the activity is held except during a system pause.
    bool activityDuring;
    Reason pausedAfter;
    bool activityAfter;
};

void nothing(CoordinatorTest&)
{
}

const Outcome outcomes[] = {
    {"NoSession", nothing, nothing, running, false, running, false},
    {"Running", [](CoordinatorTest& t) { t.session.start(); }, nothing, bySystem, false, running, true},
    {"OnBreak",
        [](CoordinatorTest& t) {
            // The event ends the break for good: the session comes back running, not on its break,
            // and the cut-off break isn't counted as taken.
            t.session.start();
            t.session.startBreak();
        },
        nothing, bySystem, false, running, true},
    {"UserPause",
        [](CoordinatorTest& t) {
            // The user's own pause outranks the machine's: it stays the reason throughout, the
            // activity stays held and the machine's return resumes nothing.
            t.session.start();
            t.session.pause(SessionPauseReason::user);
        },
        nothing, byUser, true, byUser, true},
    {"Snooze",
        [](CoordinatorTest& t) {
            t.session.start();
            t.snooze.snooze(SnoozeController::Duration::fifteenMinutes, t.scheduler.now());
        },
        nothing, byUser, true, byUser, true},
    {"SnoozeExpiresWhileSuppressed",
        [](CoordinatorTest& t) {
            // The snooze pauses as the user, and its 900 s run out during the suppression. The
            // pause then passes to the system instead of ending, so monitoring doesn't go on
            // behind a locked screen and the machine's return can resume it.
            t.session.start();
            t.snooze.snooze(SnoozeController::Duration::fifteenMinutes, t.scheduler.now());
        },
        [](CoordinatorTest& t) { t.scheduler.advanceSeconds(900.0); }, bySystem, false, running, true},
    {"SessionStartsWhileSuppressed", nothing, [](CoordinatorTest& t) { t.session.start(); }, bySystem, false, running,
        true},
};

class OutcomeTest : public CoordinatorTest, public ::testing::WithParamInterface<std::tuple<MachineEvent, Outcome>> { };

TEST_P(OutcomeTest, PausesForTheMachineAndResumesWhenItReturns)
{
    const auto& [event, row] = GetParam();
    row.before(*this);

    emitEvent(event.begins);
    row.whileSuppressed(*this);
    EXPECT_TRUE(suppressed(event.member));
    EXPECT_EQ(session.reason, row.pausedDuring);
    EXPECT_EQ(holdsActivity(), row.activityDuring);
    EXPECT_FALSE(session.onBreak);

    emitEvent(event.ends);
    EXPECT_TRUE(session.suppression.isEmpty());
    EXPECT_EQ(session.reason, row.pausedAfter);
    EXPECT_EQ(holdsActivity(), row.activityAfter);
    EXPECT_FALSE(session.onBreak);
    EXPECT_EQ(session.breaksTaken, 0);
    EXPECT_FALSE(coordinator.pausedBySystem());
}

INSTANTIATE_TEST_SUITE_P(Table, OutcomeTest,
    ::testing::Combine(::testing::ValuesIn(machineEvents), ::testing::ValuesIn(outcomes)),
    [](const ::testing::TestParamInfo<std::tuple<MachineEvent, Outcome>>& param) {
        return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

TEST_F(CoordinatorTest, StaysPausedUntilEveryReasonHasEnded)
{
    session.start();
    Q_EMIT system.screensDidSleep();
    Q_EMIT system.screenLocked();
    // The display's wake takes away just the asleep member; the lock is still on, so the session
    // may not resume yet.
    Q_EMIT system.screensDidWake();
    EXPECT_EQ(session.reason, bySystem);
    EXPECT_TRUE(suppressed(AlertSuppression::screenLocked()));
    EXPECT_FALSE(suppressed(AlertSuppression::asleep()));

    Q_EMIT system.screenUnlocked();
    EXPECT_EQ(session.reason, running);
    EXPECT_TRUE(holdsActivity());
}

TEST_F(CoordinatorTest, ASnoozeGoesOnThroughALockAndEndsOnTime)
{
    session.start();
    snooze.snooze(SnoozeController::Duration::fifteenMinutes, scheduler.now());
    Q_EMIT system.screenLocked();
    scheduler.advanceSeconds(300.0);
    Q_EMIT system.screenUnlocked();
    EXPECT_TRUE(snooze.isSnoozed());
    EXPECT_EQ(session.reason, byUser);

    // 300 + 600 s make the full 900 s counted from the snooze's start: the lock neither stretched
    // nor ended it.
    scheduler.advanceSeconds(600.0);
    EXPECT_FALSE(snooze.snoozedUntil());
    EXPECT_EQ(session.reason, running);
    EXPECT_TRUE(holdsActivity());
}

TEST_F(CoordinatorTest, WithoutPauseWhenLockedEventsOnlyMute)
{
    setPauseWhenLocked(false);
    session.start();
    Q_EMIT system.screenLocked();
    Q_EMIT system.willSleep();
    EXPECT_EQ(session.suppression, AlertSuppression{3});
    EXPECT_EQ(session.reason, running);
    EXPECT_TRUE(holdsActivity());

    Q_EMIT system.didWake();
    Q_EMIT system.screenUnlocked();
    EXPECT_TRUE(session.suppression.isEmpty());
    EXPECT_EQ(session.reason, running);
}

TEST_F(CoordinatorTest, ASystemPauseEndsAfterTheSettingWasSwitchedOff)
{
    session.start();
    Q_EMIT system.screenLocked();
    ASSERT_EQ(session.reason, bySystem);
    // The setting decides whether a pause begins, not whether it ends. If the unlock looked at it
    // again, this session would stay paused with no event left to resume it.
    setPauseWhenLocked(false);
    Q_EMIT system.screenUnlocked();
    EXPECT_EQ(session.reason, running);
    EXPECT_TRUE(holdsActivity());
}

TEST_F(CoordinatorTest, AUserPauseDuringASystemPauseIsNotUndoneAtUnlock)
{
    session.start();
    Q_EMIT system.screenLocked();
    // The user's pause takes over as the reason, and the unlock resumes a system pause but not
    // this one.
    session.pause(SessionPauseReason::user);
    Q_EMIT system.screenUnlocked();
    EXPECT_EQ(session.reason, byUser);
}

TEST_F(CoordinatorTest, HoldsTheActivityWithItsOptionsAndReason)
{
    session.start();
    ASSERT_TRUE(holdsActivity());
    EXPECT_EQ(activity.lastOptions, 0x00EFFFFFu);
    EXPECT_EQ(activity.lastReason, QStringLiteral("Posture monitoring"));
    // A second begin while one is held must add nothing: a single endActivity() later would
    // otherwise leave one behind.
    coordinator.beginActivity();
    EXPECT_EQ(activity.held.size(), 1u);

    // The shell ends it when monitoring stops.
    session.stop();
    coordinator.endActivity();
    EXPECT_TRUE(activity.held.empty());
}

TEST_F(CoordinatorTest, ForwardsHeadphoneArrivalsAndDepartures)
{
    EXPECT_TRUE(devices.running);
    devices.plugIn();
    EXPECT_TRUE(session.headphonesConnected);
    EXPECT_EQ(session.probeStarts, 1);
    devices.unplug();
    EXPECT_FALSE(session.headphonesConnected);
    EXPECT_EQ(session.disconnects, 1);
}

TEST_F(CoordinatorTest, StartTwiceObservesOnceAndStopEndsEverything)
{
    // Six is a begin and an end signal for each of the three machine events. A second start() that
    // connected again would give 12 and handle events twice.
    EXPECT_EQ(system.listeners(), 6);
    coordinator.start();
    EXPECT_EQ(system.listeners(), 6);

    session.start();
    // The session is still on, yet stopping gives up its activity and clears the device callback,
    // so the lock below passes it by until the next start.
    coordinator.stop();
    EXPECT_EQ(system.listeners(), 0);
    EXPECT_FALSE(devices.running);
    EXPECT_FALSE(devices.onConnect());
    EXPECT_TRUE(activity.held.empty());

    Q_EMIT system.screenLocked();
    EXPECT_TRUE(session.suppression.isEmpty());
    EXPECT_EQ(session.reason, running);

    coordinator.start();
    EXPECT_EQ(system.listeners(), 6);
    Q_EMIT system.screenLocked();
    EXPECT_EQ(session.reason, bySystem);
}

TEST_F(LifecycleFixture, EventsAfterTheCoordinatorIsGoneDoNothing)
{
    // The fixture's own coordinator isn't started here, so a reaction could come only from this
    // one, which is destroyed without stop(). Its destruction has to undo the connections, or the
    // signal and the device callback would call into a dead object.
    auto other = std::make_unique<SessionLifecycleCoordinator>(session, settings, devices, system, activity);
    other->start();
    other.reset();
    Q_EMIT system.screenLocked();
    devices.plugIn();
    EXPECT_TRUE(session.suppression.isEmpty());
    EXPECT_EQ(session.probeStarts, 0);
}

struct LaunchState {
    const char* name;
    bool locked;
    bool screensAsleep;
    AlertSuppression expected;
};

class LaunchTest : public LifecycleFixture, public ::testing::WithParamInterface<LaunchState> { };

TEST_P(LaunchTest, TakesTheMachinesStateWithoutPausing)
{
    const LaunchState& row = GetParam();
    system.locked = row.locked;
    system.screensAsleep = row.screensAsleep;
    // Even for a session already being monitored, the state found at launch just mutes; pausing is
    // left to later events and to sessions that start while suppressed.
    session.monitoring = true;
    coordinator.start();
    EXPECT_EQ(session.suppression, row.expected);
    EXPECT_EQ(session.reason, running);
    EXPECT_GE(session.connectionUpdates, 1);
}

INSTANTIATE_TEST_SUITE_P(States, LaunchTest,
    ::testing::Values(LaunchState{"Unlocked", false, false, {}},
        LaunchState{"Locked", true, false, AlertSuppression::screenLocked()},
        LaunchState{"ScreensAsleep", false, true, AlertSuppression::asleep()},
        LaunchState{"Both", true, true, AlertSuppression{3}}),
    [](const ::testing::TestParamInfo<LaunchState>& param) { return std::string(param.param.name); });

TEST_F(LifecycleFixture, AnAutoStartedSessionAfterALockedLaunchWaitsForUnlock)
{
    system.locked = true;
    coordinator.start();
    devices.plugIn();
    ASSERT_EQ(session.probeStarts, 1);
    session.start(); // the probe saw its first sample
    EXPECT_EQ(session.reason, bySystem);
    EXPECT_FALSE(holdsActivity());

    system.locked = false;
    Q_EMIT system.screenUnlocked();
    EXPECT_EQ(session.reason, running);
    EXPECT_TRUE(holdsActivity());
}

TEST_F(LifecycleFixture, AnInjectedProbeReplacesTheMachinesState)
{
    system.locked = true;
    // The machine says locked and the probe says asleep: the probe's answer alone counts and the
    // two aren't merged. It has to be set before start(), which asks it.
    coordinator.setInitialSuppression([] { return AlertSuppression::asleep(); });
    coordinator.start();
    EXPECT_EQ(session.suppression, AlertSuppression::asleep());
}

} // namespace
} // namespace stelvane
