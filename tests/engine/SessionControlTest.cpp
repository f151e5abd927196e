/*
 * Runs a session manager against a hand-driven head-motion source, scheduler and settings store,
 * and checks what each call leaves behind. Tests prepare the source and settings, call the
 * manager, then deliver samples or let time pass, and read the connection state, the claims and
 * streams held on the source, the posture figures, the saved rows and the recorded callbacks.
 * Rules with many combinations are written as tables of rows, where one body replays each row. A
 * start takes a claim and a stream on the source, and the tests expect both to be gone after a
 * stop, a discard, a refused start or an abandoned probe.
 */
#include "tests/engine/SessionFixture.h"
#include "tests/support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace stelvane {
namespace {

using test::SessionFixture;
using Case = AppConnectionState::Case;

// These texts are compared in full with what the manager reports, so a change in wording or
// punctuation on either side fails the tests.
const QString motionOff
    = QStringLiteral("Motion access is off. Turn it on in System Settings ▸ Privacy & Security ▸ Motion & Fitness.");
const QString notSupportedHere = QStringLiteral("Headset motion isn't supported on this computer.");
const QString headsetWithoutMotion = QStringLiteral("This headset doesn't report head motion.");

class SessionControlTest : public SessionFixture { };

// One combination of inputs with no session running. The name becomes the test's suffix, so it
// must be unique and made of letters, digits or underscores. The message stays empty in rows that
// don't expect an error.
struct IdleStateCase {
    const char* name;
    MotionAvailability availability;
    bool headphonesConnected;
    bool calibrating;
    Case expected;
    QString message;
};

class IdleConnectionStateTest : public SessionFixture, public ::testing::WithParamInterface<IdleStateCase> { };

TEST_P(IdleConnectionStateTest, FollowsMotionHeadphonesAndCalibration)
{
    const IdleStateCase& row = GetParam();
    motion.currentAvailability = row.availability;
    manager->setIsCalibrating(row.calibrating);
    manager->setHeadphonesConnected(row.headphonesConnected);
    // Writing currentAvailability announces nothing by itself, so the state has to be derived
    // again before it is read.
    manager->updateConnectionState();
    EXPECT_EQ(manager->connectionState().kind(), row.expected);
    EXPECT_EQ(manager->connectionState().errorMessage(), row.message);
}

// The rows fix an order of precedence. Connected headphones turn both noDevice and unsupported
// into ready, but they don't outweigh a denied permission. Calibrating outranks even that: the
// last row is denied and still expects calibrating, with no message.
INSTANTIATE_TEST_SUITE_P(Rows, IdleConnectionStateTest,
    ::testing::Values(IdleStateCase{"available", MotionAvailability::available, false, false, Case::ready, {}},
        IdleStateCase{"noDevice", MotionAvailability::noDevice, false, false, Case::disconnected, {}},
        IdleStateCase{"noDeviceButHeadphones", MotionAvailability::noDevice, true, false, Case::ready, {}},
        IdleStateCase{"unsupported", MotionAvailability::unsupported, false, false, Case::error, notSupportedHere},
        IdleStateCase{"unsupportedButHeadphones", MotionAvailability::unsupported, true, false, Case::ready, {}},
        IdleStateCase{"denied", MotionAvailability::permissionDenied, true, false, Case::error, motionOff},
        IdleStateCase{"calibrating", MotionAvailability::permissionDenied, false, true, Case::calibrating, {}}),
    [](const ::testing::TestParamInfo<IdleStateCase>& param) { return std::string(param.param.name); });

TEST_F(SessionControlTest, AnUnusableFeedSaysWhatIsWrongWithIt)
{
    motion.currentAvailability = MotionAvailability::unsupported;
    // Makes the start at the end of each pass fail, so the message is checked both while idle and
    // after a refusal.
    motion.startAllowed = false;
    const struct {
        HeadMotionOrigin origin;
        QString message;
    } rows[] = {
        {HeadMotionOrigin::tracker(4242),
            QStringLiteral("Can't listen for a head tracker on 127.0.0.1:4242. Is another program using the port?")},
        {HeadMotionOrigin::recording(QStringLiteral("desk.txt")),
            QStringLiteral("The recording desk.txt can't be read.")},
    };
    for (const auto& row : rows) {
        motion.motionOrigin = row.origin;
        // The previous pass leaves headphones connected. With the default origin that alone turns
        // an unsupported source into ready, so each pass begins again without them.
        manager->setHeadphonesConnected(false);
        manager->updateConnectionState();
        EXPECT_EQ(manager->connectionState(), AppConnectionState::error(row.message));
        // A start refused by the same source says the same.
        manager->setHeadphonesConnected(true);
        manager->startMonitoring();
        EXPECT_EQ(manager->connectionState(), AppConnectionState::error(row.message));
    }
}

TEST_F(SessionControlTest, ASourceThatBecomesUsableOrNotShowsAtOnce)
{
    // A tracker's port another program holds, then lets go of: no call from outside is needed.
    motion.motionOrigin = HeadMotionOrigin::tracker(4242);
    manager->setHeadphonesConnected(false);
    motion.currentAvailability = MotionAvailability::unsupported;
    // The signal has to be enough. Nothing here calls updateConnectionState(), so a manager that
    // didn't listen would keep its old state.
    Q_EMIT motion.availabilityChanged();
    EXPECT_EQ(manager->connectionState(),
        AppConnectionState::error(
            QStringLiteral("Can't listen for a head tracker on 127.0.0.1:4242. Is another program using the port?")));
    motion.currentAvailability = MotionAvailability::noDevice;
    Q_EMIT motion.availabilityChanged();
    // With the port free but no tracker sending, the source counts as absent rather than broken,
    // so the error gives way to disconnected.
    EXPECT_EQ(manager->connectionState(), AppConnectionState::disconnected());
}

TEST_F(SessionControlTest, ConstructionDerivesTheStateAtOnce)
{
    // Declared before the manager that uses it, so it is destroyed after it. The second manager
    // shares the fixture's settings, history and scheduler, but has this source to itself.
    test::FakeMotion deniedMotion;
    deniedMotion.currentAvailability = MotionAvailability::permissionDenied;
    MacSessionManager other(deniedMotion, audio, notifications, settings, *history, scheduler);
    EXPECT_EQ(other.connectionState(), AppConnectionState::error(motionOff));
}

// A start that must be turned down, and the state it leaves. The availability is applied only in
// calibrated rows; the uncalibrated one leaves the source as the fixture set it up.
struct RefusedStartCase {
    const char* name;
    bool calibrated;
    MotionAvailability availability;
    AppConnectionState expected;
};

class RefusedStartTest : public SessionFixture, public ::testing::WithParamInterface<RefusedStartCase> { };

TEST_P(RefusedStartTest, LeavesNoSessionAndNoClaim)
{
    const RefusedStartCase& row = GetParam();
    if (!row.calibrated) {
        // Without a baseline the start must be refused even though the source itself has not been
        // told to refuse.
        configure([](AppSettings& s) { s.baselinePitch.reset(); });
    } else {
        motion.startAllowed = false;
        motion.currentAvailability = row.availability;
    }
    // Headphones are connected in every row, which is why noDevice ends as ready here and not as
    // disconnected.
    manager->setHeadphonesConnected(true);
    // Created after the setup, so it counts only signals sent by the start. It watches the Qt
    // signal, while monitoringChanges records the separate callback; a refused start must trigger
    // neither.
    QSignalSpy monitoring(manager.get(), &MacSessionManager::isMonitoringChanged);

    manager->startMonitoring();

    EXPECT_FALSE(manager->isMonitoring());
    EXPECT_EQ(monitoring.count(), 0);
    EXPECT_EQ(motion.claims, 0);
    EXPECT_EQ(motion.openStreams(), 0u);
    EXPECT_TRUE(monitoringChanges.empty());
    // A timer left behind would later fire for a session that never began.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(manager->connectionState(), row.expected);
}

// A refusal can say more than the idle state. An unsupported source with headphones connected is
// ready while idle, but once a start has been refused the user is told that the headset doesn't
// report motion.
INSTANTIATE_TEST_SUITE_P(Rows, RefusedStartTest,
    ::testing::Values(
        RefusedStartCase{"uncalibrated", false, MotionAvailability::available, AppConnectionState::ready()},
        RefusedStartCase{"denied", true, MotionAvailability::permissionDenied, AppConnectionState::error(motionOff)},
        // The headset is there but says nothing about motion.
        RefusedStartCase{"unsupportedHeadset", true, MotionAvailability::unsupported,
            AppConnectionState::error(headsetWithoutMotion)},
        RefusedStartCase{"noDevice", true, MotionAvailability::noDevice, AppConnectionState::ready()}),
    [](const ::testing::TestParamInfo<RefusedStartCase>& param) { return std::string(param.param.name); });

TEST_F(SessionControlTest, AGravityCalibrationWithoutThreeFiniteComponentsIsNoCalibration)
{
    const QString unusable = QStringLiteral("The saved calibration can't be used. Calibrate again.");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The lists have two components, a NaN, an infinity, zero length and four components. The zero
    // vector passes a count and a finiteness check, yet it has no direction to compare a head
    // position with, so it needs a check of its own.
    for (const QList<double>& stored : {QList<double>{0.0, -1.0}, QList<double>{0.0, nan, -1.0},
             QList<double>{inf, 0.0, -1.0}, QList<double>{0.0, 0.0, 0.0}, QList<double>{0.0, 0.0, -1.0, 0.0}}) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<double>(stored.begin(), stored.end())));
        // The fixture's baseline pitch is a complete calibration by itself. It is removed so that
        // the gravity vector is the only one left to judge.
        configure([&](AppSettings& s) {
            s.baselinePitch.reset();
            s.uprightGravity = stored;
        });
        EXPECT_EQ(manager->connectionState(), AppConnectionState::error(unusable));

        // A new capture in each pass, opened after the settings change, so the list below must
        // hold exactly the one message written by this start.
        test::LogCapture log;
        manager->startMonitoring();
        EXPECT_FALSE(manager->isMonitoring());
        EXPECT_EQ(motion.claims, 0);
        EXPECT_EQ(
            log.messages(), QStringList{QStringLiteral("Not monitoring: the stored upright gravity cannot be used")});
    }

    // A usable vector beside the broken one calibrates, and the state says so at once.
    configure([](AppSettings& s) { s.reclinedGravity = QList<double>{0.0, 0.5, -0.87}; });
    // The upright vector is still the four-component list from the last pass, because configure()
    // edits a copy of the current settings. One usable vector is therefore enough to be
    // calibrated.
    EXPECT_EQ(manager->connectionState(), AppConnectionState::ready());
    test::LogCapture log;
    manager->startMonitoring();
    EXPECT_TRUE(manager->isMonitoring());
    // Filtered by category and level, so other output from a successful start doesn't matter, but
    // the broken vector must be reported exactly once.
    EXPECT_EQ(log.messagesIn("global.orrowin.stelvane.mac.session", QtWarningMsg),
        QStringList{QStringLiteral("Ignoring the stored upright gravity: it cannot be used")});
}

TEST_F(SessionControlTest, StartAndStopHoldAndReleaseEverything)
{
    manager->startMonitoring();
    EXPECT_TRUE(manager->isMonitoring());
    // The scheduler hasn't moved since the start, so the two times can be compared for equality.
    EXPECT_EQ(manager->sessionStart(), scheduler.now());
    EXPECT_EQ(manager->connectionState(), AppConnectionState::monitoring());
    EXPECT_EQ(motion.claims, 1);
    EXPECT_EQ(motion.openStreams(), 1u);
    EXPECT_EQ(monitoringChanges, std::vector<bool>{true});

    // A second start changes nothing.
    manager->startMonitoring();
    EXPECT_EQ(motion.claims, 1);
    EXPECT_EQ(monitoringChanges.size(), 1u);

    manager->stopMonitoring();
    EXPECT_FALSE(manager->isMonitoring());
    EXPECT_EQ(motion.claims, 0);
    EXPECT_EQ(motion.openStreams(), 0u) << "the stream leaves the fan-out";
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no tick after a stop";
    EXPECT_EQ(monitoringChanges, (std::vector<bool>{true, false}));
    // Nothing was monitored: nothing stored, the history did not change, no summary.
    EXPECT_EQ(savedRows(), 0);
    EXPECT_EQ(history->revision(), 0);
    EXPECT_TRUE(finishedSessions.empty());

    // Stopping twice must be harmless: no further callback, and the source is told to stop once in
    // total.
    manager->stopMonitoring();
    EXPECT_EQ(monitoringChanges.size(), 2u);
    EXPECT_EQ(motion.stopCalls, 1);
}

TEST_F(SessionControlTest, DiscardClearsWithoutSaving)
{
    manager->startMonitoring();
    // Pitch 0.0 is the fixture's baseline, so these thirty seconds count as good posture. The
    // assertion below makes sure there is something to lose before the discard is judged.
    hold(0.0, 30.0);
    ASSERT_GT(manager->goodPostureDuration(), 0.0);

    // Samples have arrived, so a session that ended in the ordinary way would be stored.
    // Discarding must release the source and report the end of monitoring, yet leave no row, no
    // history change and no finished session.
    manager->discardSession();
    EXPECT_FALSE(manager->isMonitoring());
    EXPECT_EQ(manager->goodPostureDuration(), 0.0);
    EXPECT_EQ(manager->elapsed(), 0.0);
    EXPECT_TRUE(manager->series().isEmpty());
    EXPECT_FALSE(manager->sessionStart().has_value());
    EXPECT_EQ(motion.claims, 0);
    EXPECT_EQ(motion.openStreams(), 0u);
    EXPECT_EQ(savedRows(), 0);
    EXPECT_EQ(history->revision(), 0);
    EXPECT_EQ(monitoringChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(finishedSessions.empty());
}

// Each value stands for one call on the manager, which lets a row spell out a sequence of calls as
// data.
enum class Op { pauseUser, pauseSystem, resumeUser, resumeSystem, startBreak, endBreak };

// A sequence of calls and the pause it must end in. An empty reason means the session isn't
// paused, and with monitoring false the calls are made with no session at all.
struct PauseCase {
    const char* name;
    bool monitoring;
    std::vector<Op> ops;
    std::optional<SessionPauseReason> reason;
    bool onBreak;
    qint64 breaksTaken;
};

class PauseRulesTest : public SessionFixture, public ::testing::WithParamInterface<PauseCase> { };

TEST_P(PauseRulesTest, FollowTheReasonsPrecedence)
{
    const PauseCase& row = GetParam();
    if (row.monitoring) {
        manager->startMonitoring();
    }
    for (Op op : row.ops) {
        switch (op) {
        case Op::pauseUser:
            manager->pause(SessionPauseReason::user);
            break;
        case Op::pauseSystem:
            manager->pause(SessionPauseReason::system);
            break;
        case Op::resumeUser:
            manager->resume(SessionPauseReason::user);
            break;
        case Op::resumeSystem:
            manager->resume(SessionPauseReason::system);
            break;
        case Op::startBreak:
            manager->startBreak();
            break;
        case Op::endBreak:
            manager->endBreak();
            break;
        }
    }
    EXPECT_EQ(manager->pauseReason(), row.reason);
    EXPECT_EQ(manager->isOnBreak(), row.onBreak);
    EXPECT_EQ(manager->breaksTaken(), row.breaksTaken);
    // A break has no connection state of its own. It is held as a user pause, so a row that ends
    // on a break expects paused. Without a session the state is ready whatever was called.
    EXPECT_EQ(manager->connectionState().kind(),
        !row.monitoring ? Case::ready : (row.reason ? Case::paused : Case::monitoring));
}

constexpr auto user = SessionPauseReason::user;
constexpr auto systemReason = SessionPauseReason::system;

// A user pause outranks a system pause, and a system resume can't lift it, while a user resume
// lifts either. A break counts as taken only through endBreak(); another pause ends it uncounted.
// In noBreakWhilePaused the session is already paused by the system, so startBreak() does nothing,
// endBreak() finds no break to end, and the result is still a system pause with 0 breaks.
INSTANTIATE_TEST_SUITE_P(Rows, PauseRulesTest,
    ::testing::Values(PauseCase{"userPause", true, {Op::pauseUser}, user, false, 0},
        PauseCase{"systemNeverReplacesUser", true, {Op::pauseUser, Op::pauseSystem}, user, false, 0},
        PauseCase{
            "systemResumeLeavesUserPause", true, {Op::pauseUser, Op::pauseSystem, Op::resumeSystem}, user, false, 0},
        PauseCase{"userResumeEndsUserPause", true, {Op::pauseUser, Op::pauseSystem, Op::resumeSystem, Op::resumeUser},
            std::nullopt, false, 0},
        PauseCase{"userReplacesSystem", true, {Op::pauseSystem, Op::pauseUser}, user, false, 0},
        PauseCase{"systemResume", true, {Op::pauseSystem, Op::resumeSystem}, std::nullopt, false, 0},
        PauseCase{"userResumeEndsSystemPause", true, {Op::pauseSystem, Op::resumeUser}, std::nullopt, false, 0},
        PauseCase{"break", true, {Op::startBreak}, user, true, 0},
        PauseCase{"breakEnded", true, {Op::startBreak, Op::endBreak}, std::nullopt, false, 1},
        PauseCase{"systemPauseEndsBreakUncounted", true, {Op::startBreak, Op::pauseSystem, Op::resumeSystem},
            std::nullopt, false, 0},
        PauseCase{"userPauseEndsBreakUncounted", true, {Op::startBreak, Op::pauseUser}, user, false, 0},
        PauseCase{"systemResumeLeavesBreak", true, {Op::startBreak, Op::resumeSystem}, user, true, 0},
        PauseCase{"noBreakWhilePaused", true, {Op::pauseSystem, Op::startBreak, Op::endBreak}, systemReason, false, 0},
        PauseCase{
            "nothingWithoutSession", false, {Op::pauseUser, Op::startBreak, Op::endBreak}, std::nullopt, false, 0}),
    [](const ::testing::TestParamInfo<PauseCase>& param) { return std::string(param.param.name); });

TEST_F(SessionControlTest, StartBreakTakesEffectBeforeItReturns)
{
    manager->startMonitoring();
    // Moves the clock away from the session start, so a break stamped with that earlier time would
    // be noticed.
    scheduler.advanceSeconds(10);
    manager->startBreak();
    EXPECT_TRUE(manager->isOnBreak());
    EXPECT_EQ(manager->breakStartedAt(), scheduler.now());
    EXPECT_EQ(manager->pauseReason(), SessionPauseReason::user);
}

TEST_F(SessionControlTest, ResumeRestartsTimingButKeepsTheFigures)
{
    manager->startMonitoring();
    // Twenty seconds at 0.7 is well past the two-second warning delay set by the fixture, so the
    // posture has turned bad and the figures below are worth keeping.
    hold(0.7, 20.0);
    ASSERT_EQ(manager->postureState(), PostureState::bad);
    const qint64 warnings = manager->warningCount();
    const double poor = manager->poorPostureDuration();

    manager->pause(SessionPauseReason::user);
    hold(0.7, 10.0); // dropped while paused
    EXPECT_EQ(manager->poorPostureDuration(), poor);
    EXPECT_EQ(manager->warningCount(), warnings);

    const double good = manager->goodPostureDuration();
    manager->resume(SessionPauseReason::user);
    // Good again before any sample arrives, although the head was last seen at 0.7: the resume
    // forgets the posture, not the totals.
    EXPECT_EQ(manager->postureState(), PostureState::good);
    EXPECT_EQ(manager->connectionState(), AppConnectionState::monitoring());
    // The first sample after a resume accounts nothing; the detector starts over.
    sample(0.0, 1.0);
    EXPECT_EQ(manager->poorPostureDuration(), poor);
    EXPECT_EQ(manager->goodPostureDuration(), good);
    // A sample is credited with the time since the one before it. The previous sample now serves
    // as that starting point, so this one adds its full second to good posture.
    sample(0.0, 1.0);
    EXPECT_EQ(manager->goodPostureDuration(), good + 1.0);
    EXPECT_EQ(manager->warningCount(), warnings);
}

// What happens around a lost connection. An empty reconnectAfter means the headphones never
// return, and notices is the number of disconnect notices expected.
struct GraceCase {
    const char* name;
    bool samplesArrived;
    std::optional<double> reconnectAfter;
    AlertSuppression suppression;
    bool notificationsEnabled;
    bool paused;
    bool stillMonitoring;
    int notices;
};

class DisconnectGraceTest : public SessionFixture, public ::testing::WithParamInterface<GraceCase> { };

TEST_P(DisconnectGraceTest, EndsTheSessionUnlessHeadphonesReturn)
{
    const GraceCase& row = GetParam();
    configure([&](AppSettings& s) { s.notificationsEnabled = row.notificationsEnabled; });
    manager->setHeadphonesConnected(true);
    manager->startMonitoring();
    if (row.samplesArrived) {
        hold(0.0, 10.0);
    }
    if (row.paused) {
        manager->pause(SessionPauseReason::user);
    }
    manager->setAlertSuppression(row.suppression);

    manager->setHeadphonesConnected(false);
    // This call starts the countdown, and setHeadphonesConnected(true) is what calls it off. The
    // flag change above only records that the headphones are gone.
    manager->headphonesDidDisconnect();
    if (row.reconnectAfter) {
        wait(*row.reconnectAfter);
        manager->setHeadphonesConnected(true);
    }
    // Long enough to outlast the grace in every row, so a session still running afterwards was
    // truly rescued and not merely waiting to end.
    wait(10.0);

    EXPECT_EQ(manager->isMonitoring(), row.stillMonitoring);
    EXPECT_EQ(notifications.disconnectNotices, row.notices);
    // A row is stored when the session ended and had samples, whether or not a notice was shown.
    // With the screen locked the user hears nothing, but the session is still saved.
    EXPECT_EQ(savedRows(), !row.stillMonitoring && row.samplesArrived ? 1 : 0);
}

constexpr AlertSuppression none{};

// A return after 5.0 seconds is in time and one after 6.5 is not. Being paused doesn't hold the
// countdown back. No notice is given when no sample ever arrived, when the screen is locked or
// when notifications are off, but the session ends all the same.
INSTANTIATE_TEST_SUITE_P(Rows, DisconnectGraceTest,
    ::testing::Values(GraceCase{"reconnectWithinGrace", true, 5.0, none, true, false, true, 0},
        GraceCase{"goneForGood", true, std::nullopt, none, true, false, false, 1},
        GraceCase{"reconnectTooLate", true, 6.5, none, true, false, false, 1},
        GraceCase{"pausedStillEnds", true, std::nullopt, none, true, true, false, 1},
        GraceCase{"noSampleNoNotice", false, std::nullopt, none, true, false, false, 0},
        GraceCase{"lockedNoNotice", true, std::nullopt, AlertSuppression::screenLocked(), true, false, false, 0},
        GraceCase{"notificationsOff", true, std::nullopt, none, false, false, false, 0}),
    [](const ::testing::TestParamInfo<GraceCase>& param) { return std::string(param.param.name); });

TEST_F(SessionControlTest, SecondDisconnectDoesNotRestartTheGrace)
{
    manager->startMonitoring();
    manager->headphonesDidDisconnect();
    wait(4.0);
    manager->headphonesDidDisconnect();
    // Six seconds after the first disconnect but only two after the second. If the second call had
    // restarted the countdown, the session would still be running.
    wait(2.0);
    EXPECT_FALSE(manager->isMonitoring());
}

TEST_F(SessionControlTest, ProbeStartsASessionAtTheFirstSample)
{
    // A probe listens to the source with a claim of its own, but it is not a session until a
    // sample proves that the headset is sending.
    manager->startAutoStartProbe();
    EXPECT_EQ(motion.claims, 1);
    EXPECT_FALSE(manager->isMonitoring());
    manager->startAutoStartProbe(); // one probe at a time
    EXPECT_EQ(motion.claims, 1);

    sample(0.0);
    EXPECT_TRUE(manager->isMonitoring());
    // The session holds its own claim; the probe's is gone, and so is its stream.
    EXPECT_EQ(motion.claims, 1);
    EXPECT_EQ(motion.openStreams(), 1u);
    // One stop must bring the count to zero. A claim left over from the probe would show up here.
    manager->stopMonitoring();
    EXPECT_EQ(motion.claims, 0);
}

struct ProbeEndCase {
    const char* name;
    // Takes the fixture as an argument because the rows are made outside any test, before there is
    // a manager to act on.
    std::function<void(test::SessionFixture&)> action;
};

class ProbeEndTest : public SessionFixture, public ::testing::WithParamInterface<ProbeEndCase> { };

TEST_P(ProbeEndTest, ReleasesItsClaimWithoutStarting)
{
    manager->startAutoStartProbe();
    // Without this, a probe that never began would pass every check below.
    ASSERT_EQ(motion.claims, 1);
    GetParam().action(*this);
    // A live probe would start a session at this sample. It also has to come before the claim
    // check, since some rows let the probe run on until a sample makes it look again at whether
    // auto-start is wanted.
    sample(0.0);
    EXPECT_FALSE(manager->isMonitoring());
    EXPECT_EQ(motion.claims, 0);
    EXPECT_EQ(motion.openStreams(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProbeEndTest,
    ::testing::Values(ProbeEndCase{"suppressed", [](SessionFixture& f) { f.manager->setAutoStartSuppressed(true); }},
        ProbeEndCase{"disconnected", [](SessionFixture& f) { f.manager->headphonesDidDisconnect(); }},
        // Still running at the first sample, but auto-start is no longer wanted.
        ProbeEndCase{"calibrationBegan", [](SessionFixture& f) { f.manager->setIsCalibrating(true); }},
        ProbeEndCase{"autoStartTurnedOff",
            [](SessionFixture& f) { f.configure([](AppSettings& s) { s.autoStartOnConnect = false; }); }}),
    [](const ::testing::TestParamInfo<ProbeEndCase>& param) { return std::string(param.param.name); });

TEST_F(SessionControlTest, NoProbeUnlessAutoStartIsWanted)
{
    configure([](AppSettings& s) { s.baselinePitch.reset(); });
    manager->startAutoStartProbe();
    EXPECT_EQ(motion.claims, 0);

    // Calibrated again, so that suppression is the only reason left for refusing the probe.
    configure([](AppSettings& s) { s.baselinePitch = 0.0; });
    manager->setAutoStartSuppressed(true);
    manager->startAutoStartProbe();
    EXPECT_EQ(motion.claims, 0);
    EXPECT_FALSE(manager->shouldAutoStart());
}

TEST_F(SessionControlTest, ReloadDetectorAppliesNewSettingsAndKeepsFigures)
{
    manager->startMonitoring();
    hold(0.7, 10.0);
    ASSERT_EQ(manager->postureState(), PostureState::bad);
    const double good = manager->goodPostureDuration();
    const double poor = manager->poorPostureDuration();

    configure([](AppSettings& s) { s.sensitivity = SensitivityLevel::relaxed; });
    // The reload builds a new detector from the stored settings in the middle of a session. The
    // posture begins again as good, while monitoring goes on and the totals stay.
    manager->reloadDetector();
    EXPECT_EQ(manager->postureState(), PostureState::good);
    EXPECT_EQ(manager->connectionState(), AppConnectionState::monitoring());
    EXPECT_EQ(manager->activeDetectionConfig(), MacSessionManager::detectionConfig(settings.settings()));
    EXPECT_EQ(manager->poorPostureDuration(), poor);
    // The first sample after a reload has nothing to measure from, so its half second is credited
    // to neither figure.
    sample(0.0, 0.5);
    EXPECT_EQ(manager->goodPostureDuration(), good) << "no time across a reload";
}

TEST_F(SessionControlTest, FirstStartAsksForNotificationsOnce)
{
    // The fixture marks the question as already asked, which keeps other tests free of it. Here
    // that is undone.
    configure([](AppSettings& s) {
        s.hasRequestedNotificationAuthorization = false;
        s.notificationsEnabled = false;
    });
    // A fixed wall clock, so the calibration date stored by the first start can be compared
    // exactly.
    scheduler.setWallClock(Date{750'000'000.0});

    manager->startMonitoring();
    EXPECT_EQ(notifications.authorizationRequests, 1);
    // Stored before asking, so a decline is never asked again.
    EXPECT_TRUE(settings.settings().hasRequestedNotificationAuthorization);
    EXPECT_EQ(settings.settings().firstCalibrationDate, Date{750'000'000.0});
    // Asking is not consent: the setting stays off until the answer arrives, and the test decides
    // when that is.
    EXPECT_FALSE(settings.settings().notificationsEnabled);

    notifications.answerAuthorization(true);
    EXPECT_TRUE(settings.settings().notificationsEnabled);

    manager->stopMonitoring();
    manager->startMonitoring();
    EXPECT_EQ(notifications.authorizationRequests, 1);
}

TEST_F(SessionControlTest, DeclinedNotificationsStayOff)
{
    configure([](AppSettings& s) {
        s.hasRequestedNotificationAuthorization = false;
        s.notificationsEnabled = false;
        s.firstCalibrationDate = Date{1.0};
    });
    manager->startMonitoring();
    notifications.answerAuthorization(false);
    EXPECT_FALSE(settings.settings().notificationsEnabled);
    EXPECT_EQ(settings.settings().firstCalibrationDate, Date{1.0}) << "an earlier calibration date stays";
}

TEST_F(SessionControlTest, AnswerAfterTheManagerIsGoneIsIgnored)
{
    configure([](AppSettings& s) {
        s.hasRequestedNotificationAuthorization = false;
        s.notificationsEnabled = false;
    });
    manager->startMonitoring();
    // Destroys the manager while the question is still open. Its claim must go with it, and the
    // late answer must neither reach the destroyed object nor change the settings.
    manager.reset();
    EXPECT_EQ(motion.claims, 0);
    notifications.answerAuthorization(true);
    EXPECT_FALSE(settings.settings().notificationsEnabled);
}

TEST(AlertSuppressionTest, IsASetOfReasons)
{
    AlertSuppression set;
    EXPECT_TRUE(set.isEmpty());
    set.insert(AlertSuppression::screenLocked());
    set.insert(AlertSuppression::asleep());
    set.insert(AlertSuppression::asleep());
    // The two reasons are separate bits that together make 3. Inserting asleep() a second time
    // changes nothing; adding the values up would have given 4 or 5.
    EXPECT_EQ(set.rawValue, 3);
    set.remove(AlertSuppression::screenLocked());
    EXPECT_FALSE(set.isEmpty());
    EXPECT_TRUE(set.contains(AlertSuppression::asleep()));
    EXPECT_FALSE(set.contains(AlertSuppression::screenLocked()));
}

} // namespace
} // namespace stelvane
