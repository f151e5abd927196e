/*
 * Checks when a running session warns, prompts for a break or ends itself, and which of these
 * reach the user as a cue or notification. Each test starts the manager, feeds pitches on a
 * scheduled clock and compares the manager's counters with what the fake audio and notification
 * services received. Those two sides are kept apart on purpose, since silenced warnings and
 * prompts still count. Time passes in two ways: sample() and hold() deliver motion, while wait()
 * lets the clock run in silence, which ends a session after a minute unless it is paused.
 */
#include "tests/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::SessionFixture;

class SessionWarningsTest : public SessionFixture {
protected:
    SessionWarningsTest()
    {
        // The exact warning times in these tests depend on a fixed sensitivity, so adaptation is
        // switched off before any session starts.
        configure([](AppSettings& s) { s.adaptiveSensitivityEnabled = false; });
    }

    // Fires one warning at sample time t: level samples every second until 2 s before, a
    // spike that the detector suspects at once, and the warning 2 s later.
    void warnAt(double t)
    {
        // Stops within one second of the spike, so the step that follows is never longer than 1 s.
        // For t = 10 on a clock at 0 the level samples run to 7 and the spike lands on 8. The
        // clock must still be before t - 2 on entry, or that step would be zero or negative.
        while (sampleClock + 1.0 < t - 2.0) {
            sample(0.0, 1.0);
        }
        sample(3.0, (t - 2.0) - sampleClock);
        const qint64 before = manager->warningCount();
        sample(3.0, 2.0);
        // An ASSERT inside a helper leaves only the helper; the calling test goes on after a
        // failure.
        ASSERT_EQ(manager->warningCount(), before + 1);
    }

    // Brings the posture back to good so that the next warnAt() starts a new bad spell. Warnings
    // 10 s apart leave 8 s for this before the next spike.
    void recover()
    {
        // The bound of 40 samples, or 20 s, keeps a detector that never recovers from hanging the
        // test.
        for (int i = 0; i < 40 && manager->postureState() != PostureState::good; ++i) {
            sample(0.0, 0.5);
        }
        ASSERT_EQ(manager->postureState(), PostureState::good);
    }
};

// An empty suppression means that nothing is silenced. The last two fields are the expected
// outcome, the others the setup.
struct AlertCase {
    const char* name;
    bool sound;
    bool notifications;
    AlertSuppression suppression;
    bool calibrating;
    bool cue;
    bool reminder;
};

class WarningAlertTest : public SessionWarningsTest, public ::testing::WithParamInterface<AlertCase> { };

TEST_P(WarningAlertTest, CueAndNudgeUnlessSilenced)
{
    const AlertCase& row = GetParam();
    configure([&](AppSettings& s) {
        s.soundEnabled = row.sound;
        s.notificationsEnabled = row.notifications;
        s.beepSound = BeepSound::chime;
        s.cueVolume = 0.3;
        s.audioDuckingEnabled = true;
    });
    manager->startMonitoring();
    manager->setAlertSuppression(row.suppression);
    manager->setIsCalibrating(row.calibrating);

    hold(0.7, 5.0); // turns bad, with one warning, at 4.5 s
    EXPECT_EQ(manager->warningCount(), 1) << "silenced warnings still count";
    // The size must hold before cues[0] is read, so a mismatch ends the test.
    ASSERT_EQ(audio.cues.size(), row.cue ? 1u : 0u);
    if (row.cue) {
        EXPECT_EQ(audio.cues[0].sound, BeepSound::chime);
        EXPECT_EQ(audio.cues[0].volume, 0.3);
        EXPECT_TRUE(audio.cues[0].ducking);
    }
    ASSERT_EQ(notifications.postureReminders.size(), row.reminder ? 1u : 0u);
    if (row.reminder) {
        EXPECT_FALSE(notifications.postureReminders[0].goodRatio.has_value()) << "under 20 s monitored";
        // The posture turns bad on the sample that warns, so the poor streak holds just the
        // half-second step ending there.
        EXPECT_EQ(notifications.postureReminders[0].poorStreakSeconds, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WarningAlertTest,
    ::testing::Values(AlertCase{"both", true, true, {}, false, true, true},
        AlertCase{"soundOff", false, true, {}, false, false, true},
        AlertCase{"notificationsOff", true, false, {}, false, true, false},
        AlertCase{"screenLocked", true, true, AlertSuppression::screenLocked(), false, false, false},
        AlertCase{"asleep", true, true, AlertSuppression::asleep(), false, false, false},
        AlertCase{"calibrating", true, true, {}, true, false, false}),
    [](const ::testing::TestParamInfo<AlertCase>& param) { return std::string(param.param.name); });

TEST_F(SessionWarningsTest, NudgeCarriesTheGoodShareOnceTwentySecondsAreMonitored)
{
    manager->startMonitoring();
    hold(0.0, 30.0);
    hold(0.7, 5.0);
    ASSERT_EQ(notifications.postureReminders.size(), 1u);
    // The first sample comes at 0.5 s and the warning at 34.5 s, so 34 s are monitored. Only the
    // last half second is poor, which leaves 33.5 s good.
    EXPECT_EQ(notifications.postureReminders[0].goodRatio, 33.5 / 34.0);
}

// Offsets are the warning times in seconds, counted from the first warning.
struct PileUpCase {
    const char* name;
    std::vector<double> offsets;
    bool remindersEnabled;
    bool prompt;
};

class WarningPileUpTest : public SessionWarningsTest, public ::testing::WithParamInterface<PileUpCase> { };

// A warning exactly 300 s old still counts, and one 300.5 s old does not. The longest row lasts
// little more than 310 s, far below the shortest break interval of 900 s, so a prompt here can
// only come from the warnings.
TEST_P(WarningPileUpTest, FourWarningsWithin300SecondsPromptABreak)
{
    const PileUpCase& row = GetParam();
    configure([&](AppSettings& s) { s.breakRemindersEnabled = row.remindersEnabled; });
    manager->startMonitoring();
    sample(0.0);
    const double first = sampleClock + 10.0;
    for (std::size_t i = 0; i < row.offsets.size(); ++i) {
        warnAt(first + row.offsets[i]);
        if (i + 1 < row.offsets.size()) {
            // Checked before recovering, so a prompt that comes one warning too early is caught.
            EXPECT_FALSE(manager->breakDue());
            recover();
        }
    }
    // Due at the sample that brought the last warning.
    EXPECT_EQ(manager->breakDue(), row.prompt);
    EXPECT_EQ(manager->breakPromptCount(), row.prompt ? 1 : 0);
    EXPECT_EQ(notifications.breakReminders.size(), row.prompt ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, WarningPileUpTest,
    ::testing::Values(PileUpCase{"fourWithin300", {0, 100, 200, 300}, true, true},
        PileUpCase{"firstGoneAt300AndAHalf", {0, 100, 200, 300.5}, true, false},
        PileUpCase{"threeWarnings", {0, 10, 20}, true, false},
        PileUpCase{"remindersOff", {0, 10, 20, 30}, false, false}),
    [](const ::testing::TestParamInfo<PileUpCase>& param) { return std::string(param.param.name); });

TEST_F(SessionWarningsTest, WarningsBehindAPromptCannotCauseTheNext)
{
    manager->startMonitoring();
    hold(0.7, 35.0); // warnings at 4.5, 14.5, 24.5 and 34.5 s
    ASSERT_EQ(manager->breakPromptCount(), 1);
    // These warnings fall at 44.5 and 54.5 s. If the four before the prompt still counted, the
    // fifth would prompt again at once.
    hold(0.7, 20.0); // two more: only two in the fresh window
    EXPECT_EQ(manager->warningCount(), 6);
    EXPECT_EQ(manager->breakPromptCount(), 1);
}

// Minutes are the setting and seconds the interval expected from it. Values are held between 15
// and 90 minutes, so 5 gives 900 s and 120 gives 5400 s.
struct IntervalCase {
    const char* name;
    qint64 minutes;
    double seconds;
};

class BreakIntervalTest : public SessionWarningsTest, public ::testing::WithParamInterface<IntervalCase> { };

TEST_P(BreakIntervalTest, PromptsAfterTheClampedInterval)
{
    configure([&](AppSettings& s) { s.breakIntervalMinutes = GetParam().minutes; });
    const double interval = GetParam().seconds;
    manager->startMonitoring();
    sample(0.0); // the interval starts at the first judged sample
    // Stops one second short, so the single sample after the check is the one that reaches the
    // interval.
    hold(0.0, interval - 1.0, 1.0);
    EXPECT_FALSE(manager->breakDue());
    sample(0.0, 1.0);
    EXPECT_TRUE(manager->breakDue());
    ASSERT_EQ(notifications.breakReminders.size(), 1u);
    EXPECT_EQ(notifications.breakReminders[0].promptCount, 1);
    EXPECT_EQ(notifications.breakReminders[0].monitoredSeconds, manager->elapsed());

    // Left showing, it comes again after another interval.
    hold(0.0, interval, 1.0);
    EXPECT_TRUE(manager->breakDue());
    EXPECT_EQ(manager->breakPromptCount(), 2);
    ASSERT_EQ(notifications.breakReminders.size(), 2u);
    EXPECT_EQ(notifications.breakReminders[1].promptCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, BreakIntervalTest,
    ::testing::Values(IntervalCase{"thirtyMinutes", 30, 1800.0}, IntervalCase{"atLeastFifteen", 5, 900.0},
        IntervalCase{"atMostNinety", 120, 5400.0}),
    [](const ::testing::TestParamInfo<IntervalCase>& param) { return std::string(param.param.name); });

TEST_F(SessionWarningsTest, DismissingMovesTheIntervalToTheLastSample)
{
    configure([](AppSettings& s) { s.breakIntervalMinutes = 15; });
    manager->startMonitoring();
    sample(0.0);
    hold(0.0, 900.0, 1.0);
    ASSERT_TRUE(manager->breakDue());
    // The prompt is left showing for 100 s, which separates the time it appeared from the time it
    // is dismissed.
    hold(0.0, 100.0, 1.0);
    manager->dismissBreakPrompt();
    EXPECT_FALSE(manager->breakDue());

    // Counted from the prompt at 900 s, the next would be due at 1800 s, after 800 s of this hold.
    // Counted from the dismissal at 1000 s, it is due at 1900 s.
    hold(0.0, 899.0, 1.0);
    EXPECT_FALSE(manager->breakDue());
    sample(0.0, 1.0);
    EXPECT_TRUE(manager->breakDue());
    EXPECT_EQ(manager->breakPromptCount(), 2);
}

TEST_F(SessionWarningsTest, SilencedPromptsStillCountAndSurvivePauses)
{
    manager->startMonitoring();
    manager->setAlertSuppression(AlertSuppression::screenLocked());
    // Long enough for warnings at 4.5, 14.5, 24.5 and 34.5 s, the four that bring a prompt.
    hold(0.7, 35.0);
    EXPECT_EQ(manager->warningCount(), 4);
    EXPECT_TRUE(manager->breakDue());
    EXPECT_EQ(manager->breakPromptCount(), 1);
    EXPECT_TRUE(audio.cues.empty());
    EXPECT_TRUE(notifications.postureReminders.empty());
    EXPECT_TRUE(notifications.breakReminders.empty());

    manager->pause(SessionPauseReason::system);
    manager->resume(SessionPauseReason::system);
    EXPECT_TRUE(manager->breakDue()) << "a prompt outlives a pause";

    manager->pause(SessionPauseReason::user);
    // The call is refused as a break because the session is paused, but it still clears the
    // prompt.
    manager->startBreak();
    EXPECT_FALSE(manager->breakDue());
    EXPECT_FALSE(manager->isOnBreak()) << "no break starts while paused";
}

TEST_F(SessionWarningsTest, ElapsedCountsTicksWhileRunningOnly)
{
    manager->startMonitoring();
    wait(10.0);
    EXPECT_EQ(manager->elapsed(), 10.0);
    manager->pause(SessionPauseReason::user);
    wait(5.0);
    EXPECT_EQ(manager->elapsed(), 10.0);
    manager->resume(SessionPauseReason::user);
    manager->startBreak();
    wait(5.0);
    // Neither the pause nor the break adds to the elapsed time; only the 10 s before and the 3 s
    // after them do.
    EXPECT_EQ(manager->elapsed(), 10.0);
    manager->endBreak();
    wait(3.0);
    EXPECT_EQ(manager->elapsed(), 13.0);
    EXPECT_EQ(manager->breaksTaken(), 1);
}

TEST_F(SessionWarningsTest, ABreakEndsUncountedAtTheFirstTickAfter900Seconds)
{
    manager->startMonitoring();
    manager->startBreak();
    // At exactly 900 s the break still holds; the next second ends it. Monitoring resumes with no
    // pause reason left, and breaksTaken stays at 0 because only a break ended through endBreak()
    // is counted here.
    hold(0.0, 900.0, 1.0); // samples keep the silence timer fresh
    EXPECT_TRUE(manager->isOnBreak());
    sample(0.0, 1.0);
    EXPECT_FALSE(manager->isOnBreak());
    EXPECT_FALSE(manager->pauseReason().has_value());
    EXPECT_EQ(manager->breaksTaken(), 0);
    EXPECT_TRUE(manager->isMonitoring());
}

// What the session is doing when the motion samples stop.
enum class Course { running, onBreak, pausedByUser, pausedBySystem };

struct SilenceCase {
    const char* name;
    Course course;
    bool ends;
};

class MotionSilenceTest : public SessionWarningsTest, public ::testing::WithParamInterface<SilenceCase> { };

// A break counts as running, so silence ends it too. Either kind of pause suspends the limit,
// however long the silence lasts.
TEST_P(MotionSilenceTest, EndsARunningSessionAfterSixtySeconds)
{
    manager->startMonitoring();
    hold(0.0, 10.0);
    switch (GetParam().course) {
    case Course::running:
        break;
    case Course::onBreak:
        manager->startBreak();
        break;
    case Course::pausedByUser:
        manager->pause(SessionPauseReason::user);
        break;
    case Course::pausedBySystem:
        manager->pause(SessionPauseReason::system);
        break;
    }
    // At 60 s of silence the session must still run; the one extra second takes it past the limit.
    wait(60.0);
    EXPECT_TRUE(manager->isMonitoring());
    wait(1.0);
    if (GetParam().ends) {
        EXPECT_FALSE(manager->isMonitoring());
        // A session ended by silence is closed like a stopped one: it is saved and its motion
        // stream released, and one notice tells the user.
        EXPECT_EQ(savedRows(), 1);
        EXPECT_EQ(notifications.disconnectNotices, 1);
        EXPECT_EQ(motion.openStreams(), 0u);
    } else {
        // Ten more minutes show that a pause lifts the limit and does not merely delay it.
        wait(600.0);
        EXPECT_TRUE(manager->isMonitoring());
        EXPECT_EQ(savedRows(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MotionSilenceTest,
    ::testing::Values(SilenceCase{"running", Course::running, true}, SilenceCase{"onBreak", Course::onBreak, true},
        SilenceCase{"pausedByUser", Course::pausedByUser, false},
        SilenceCase{"pausedBySystem", Course::pausedBySystem, false}),
    [](const ::testing::TestParamInfo<SilenceCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace stelvane
