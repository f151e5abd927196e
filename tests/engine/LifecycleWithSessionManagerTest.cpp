/*
 * Runs the coordinator and the snooze controller against the real session manager, to check that
 * their pause rules agree. Events enter as signals of the fake system state or as a headphone
 * plug-in, pass through the coordinator, and are checked on the manager's pause reason and the
 * held activities. Time moves only when a test waits. The tests start the coordinator before the
 * session, and those about locking then raise the lock themselves.
 */
#include "app/engine/SessionLifecycleCoordinator.h"
#include "app/engine/SnoozeController.h"
#include "tests/engine/LifecycleFakes.h"
#include "tests/engine/SessionFixture.h"

namespace stelvane {
namespace {

// The coordinator and the snooze over the real session manager, wired as the shell wires
// them: a start tells the coordinator and drops a snooze, a stop ends the activity, and the
// snooze resumes through the coordinator.
class LifecycleWithSessionManagerTest : public test::SessionFixture {
protected:
    LifecycleWithSessionManagerTest()
    {
        manager->setOnMonitoringChanged([this](bool monitoring) {
            if (monitoring) {
                // The snooze is dropped without resuming, as the session has just started, and
                // before the coordinator reacts to the start.
                snooze.clearWithoutResuming();
                coordinator.monitoringDidStart();
            } else {
                coordinator.endActivity();
            }
        });
        snooze.setResumeMonitoring([this] { coordinator.resumeAfterSnooze(); });
    }

    // Starts a session and feeds one sample at 0.0. A failed ASSERT_TRUE leaves just this helper,
    // so the calling test would carry on.
    void startRunning()
    {
        manager->startMonitoring();
        ASSERT_TRUE(manager->isMonitoring());
        sample(0.0);
    }

    // Declared ahead of the coordinator because members are built in order and its constructor
    // takes references to these three.
    test::FakeSystemState system;
    test::FakeDeviceMonitor devices;
    test::FakeActivity activity;
    SessionLifecycleCoordinator coordinator{*manager, settings, devices, system, activity};
    SnoozeController snooze{*manager, scheduler, history->calendar()};
};

TEST_F(LifecycleWithSessionManagerTest, ALockDuringABreakEndsItUncounted)
{
    coordinator.start();
    startRunning();
    manager->startBreak();
    ASSERT_TRUE(manager->isOnBreak());

    Q_EMIT system.screenLocked();
    EXPECT_FALSE(manager->isOnBreak());
    // The pause now belongs to the system and not to the user, which is what allows the unlock
    // below to lift it.
    EXPECT_EQ(manager->pauseReason(), SessionPauseReason::system);
    EXPECT_TRUE(activity.held.empty());

    Q_EMIT system.screenUnlocked();
    EXPECT_EQ(manager->pauseReason(), std::nullopt);
    EXPECT_FALSE(manager->isOnBreak());
    // The break was cut short by the lock, so resuming must not count it as taken.
    EXPECT_EQ(manager->breaksTaken(), 0);
    EXPECT_EQ(activity.held.size(), 1u);
}

TEST_F(LifecycleWithSessionManagerTest, AUserPauseOutlastsALock)
{
    coordinator.start();
    startRunning();
    manager->pause(SessionPauseReason::user);
    Q_EMIT system.screenLocked();
    Q_EMIT system.screenUnlocked();
    // The unlock lifts what the lock imposed, the alert suppression included, but leaves the
    // user's own pause in force.
    EXPECT_EQ(manager->pauseReason(), SessionPauseReason::user);
    EXPECT_EQ(manager->alertSuppression(), AlertSuppression{});
}

TEST_F(LifecycleWithSessionManagerTest, ASnoozeEndingWhileLockedWaitsForTheUnlock)
{
    coordinator.start();
    startRunning();
    snooze.snooze(SnoozeController::Duration::fifteenMinutes, scheduler.now());
    EXPECT_TRUE(manager->autoStartSuppressed());
    Q_EMIT system.screensDidSleep();
    Q_EMIT system.screenLocked();
    // 900 s is the full fifteen minutes, so the snooze runs out while the screen is both asleep
    // and locked. It stops suppressing auto-start, yet the session stays paused, now for the
    // system's reason.
    wait(900.0);
    EXPECT_FALSE(snooze.snoozedUntil());
    EXPECT_FALSE(manager->autoStartSuppressed());
    EXPECT_TRUE(manager->isMonitoring());
    EXPECT_EQ(manager->pauseReason(), SessionPauseReason::system);

    Q_EMIT system.screensDidWake();
    // Waking removes one of two causes; the lock still holds the pause until the unlock.
    EXPECT_EQ(manager->pauseReason(), SessionPauseReason::system);
    Q_EMIT system.screenUnlocked();
    EXPECT_EQ(manager->pauseReason(), std::nullopt);
    EXPECT_EQ(activity.held.size(), 1u);
}

TEST_F(LifecycleWithSessionManagerTest, ASessionAutoStartedAfterALockedLaunchStartsPaused)
{
    // Set before start() and without a signal, so the coordinator has to read the state itself to
    // learn of the lock.
    system.locked = true;
    coordinator.start();
    EXPECT_EQ(manager->alertSuppression(), AlertSuppression::screenLocked());

    devices.plugIn();
    EXPECT_TRUE(manager->headphonesConnected());
    sample(0.0); // the probe's first sample starts the session
    ASSERT_TRUE(manager->isMonitoring());
    EXPECT_EQ(manager->pauseReason(), SessionPauseReason::system);
    // A session that starts paused must not hold an activity; it gets one at the unlock.
    EXPECT_TRUE(activity.held.empty());

    Q_EMIT system.screenUnlocked();
    EXPECT_EQ(manager->pauseReason(), std::nullopt);
    EXPECT_EQ(activity.held.size(), 1u);

    // Stopping ends the activity through the shell's handler.
    manager->stopMonitoring();
    EXPECT_TRUE(activity.held.empty());
}

} // namespace
} // namespace stelvane
