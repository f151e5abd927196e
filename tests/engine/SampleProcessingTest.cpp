/*
 * Runs monitoring sessions on made-up head samples and checks what the session manager makes of
 * them: posture state, counted time, neck load, series points and warnings. A test adjusts the
 * settings, starts monitoring and feeds samples; sample() sends one after a given gap, and hold()
 * repeats one over a stretch of time. Smoothing, the context, the dip margin and the last
 * timestamp carry over between samples, so the order of the calls decides the expected numbers.
 * reloadDetector() gives a fresh smoother in mid-session, while stopping and starting again also
 * clears the margin.
 */
#include "app/model/NeckLoad.h"
#include "tests/engine/SessionFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace stelvane {
namespace {

using test::SessionFixture;

constexpr double degree = std::numbers::pi / 180.0;

// Gravity of a head turned `theta` radians about the x axis from level.
GravityVector turned(double theta)
{
    return GravityVector{0.0, std::sin(theta), -std::cos(theta)};
}

// The settings keep a gravity vector as a plain list in the order x, y, z, and a list of another
// length is left out when they are read.
QList<double> listOf(const GravityVector& g)
{
    return {g.x, g.y, g.z};
}

struct ConfigCase {
    const char* name;
    SensitivityLevel sensitivity;
    WarningDelay delay;
    // The stored value before it is limited: 3 and -7 come out as 5 seconds, 40 as 15, and 10
    // stays as it is.
    qint64 intervalSeconds;
    double enter;
    // Whole degrees, unlike enter, which is in radians; the test converts it before comparing.
    double exitDegrees;
    double delaySeconds;
    double intervalExpected;
};

class DetectionConfigTest : public ::testing::TestWithParam<ConfigCase> { };

TEST_P(DetectionConfigTest, FollowsTheSettings)
{
    const ConfigCase& row = GetParam();
    AppSettings settings;
    settings.sensitivity = row.sensitivity;
    settings.warningDelay = row.delay;
    settings.warningIntervalSeconds = row.intervalSeconds;
    const DetectionConfig config = MacSessionManager::detectionConfig(settings);
    EXPECT_DOUBLE_EQ(config.enterThreshold, row.enter);
    EXPECT_DOUBLE_EQ(config.exitThreshold, row.exitDegrees * std::numbers::pi / 180.0);
    EXPECT_EQ(config.warningDelay, row.delaySeconds);
    EXPECT_EQ(config.warningInterval, row.intervalExpected);
    // No setting in the rows changes these two. Other tests here rely on the weight of 0.2 when
    // they work out at which sample a threshold is crossed.
    EXPECT_EQ(config.recoveryDebounce, 1.0);
    EXPECT_EQ(config.smoothingAlpha, 0.2);
}

// The name field becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores, hence the names without spaces. The strict row rounds up as well: 70 % of 15
// degrees is 10.5, which gives 11.
INSTANTIATE_TEST_SUITE_P(Rows, DetectionConfigTest,
    ::testing::Values(
        // Exit thresholds are 70 % rounded half up to whole degrees: 24.5 -> 25, 17.5 -> 18.
        ConfigCase{"relaxed", SensitivityLevel::relaxed, WarningDelay::twoSeconds, 3, 0.6108652381980153, 25, 2, 5},
        ConfigCase{
            "balanced", SensitivityLevel::balanced, WarningDelay::fiveSeconds, 10, 0.4363323129985824, 18, 5, 10},
        ConfigCase{"strict", SensitivityLevel::strict, WarningDelay::tenSeconds, 40, 0.2617993877991494, 11, 10, 15},
        ConfigCase{
            "longDelay", SensitivityLevel::balanced, WarningDelay::thirtySeconds, -7, 0.4363323129985824, 18, 30, 5}),
    [](const ::testing::TestParamInfo<ConfigCase>& param) { return std::string(param.param.name); });

class SampleProcessingTest : public SessionFixture { };

struct GapCase {
    const char* name;
    double gap;
    double accounted;
};

class AccountedGapTest : public SessionFixture, public ::testing::WithParamInterface<GapCase> { };

TEST_P(AccountedGapTest, CountsOnlyGapsUpToTwoSeconds)
{
    manager->startMonitoring();
    sample(0.0, 0.5);
    EXPECT_EQ(manager->goodPostureDuration(), 0.0) << "the first sample accounts nothing";
    sample(0.0, GetParam().gap);
    EXPECT_EQ(manager->goodPostureDuration(), GetParam().accounted);
    EXPECT_EQ(manager->currentGoodStreak(), GetParam().accounted);
}

INSTANTIATE_TEST_SUITE_P(Rows, AccountedGapTest,
    ::testing::Values(GapCase{"short", 0.25, 0.25}, GapCase{"twoSeconds", 2.0, 2.0}, GapCase{"overTwo", 2.1, 0.0},
        GapCase{"repeated", 0.0, 0.0}, GapCase{"backwards", -1.0, 0.0}),
    [](const ::testing::TestParamInfo<GapCase>& param) { return std::string(param.param.name); });

TEST_F(SampleProcessingTest, TimeStreaksAndStateFollowTheDetector)
{
    QSignalSpy states(manager.get(), &MacSessionManager::postureStateChanged);
    manager->startMonitoring();
    hold(0.0, 10.0);
    // The smoothed drop crosses 25 degrees at the 5th sample (2.5 s) and turns bad 2 s later;
    // suspected time counts as good.
    hold(0.7, 10.0);
    EXPECT_EQ(manager->postureState(), PostureState::bad);
    EXPECT_EQ(manager->connectionState(), AppConnectionState::warning());
    // The first sample adds no time, so ten level seconds give 9.5. Of the 20 samples at 0.7, the
    // first eight count as good (4.0 s). The ninth turns the posture bad and its own gap is
    // already poor, which makes 12 gaps or 6.0 s.
    EXPECT_EQ(manager->goodPostureDuration(), 9.5 + 4.0);
    EXPECT_EQ(manager->poorPostureDuration(), 6.0);
    EXPECT_EQ(manager->currentPoorStreak(), 6.0);
    EXPECT_EQ(manager->currentGoodStreak(), 0.0);
    EXPECT_EQ(manager->longestGoodStreak(), 13.5);

    hold(0.0, 10.0);
    EXPECT_EQ(manager->postureState(), PostureState::good);
    EXPECT_EQ(manager->connectionState(), AppConnectionState::monitoring());
    // There was a single poor stretch, so its streak has to equal the whole poor time, including
    // whatever was added before the state returned to good.
    EXPECT_EQ(manager->longestPoorStreak(), manager->poorPostureDuration());
    EXPECT_EQ(manager->goodPostureRatio(),
        manager->goodPostureDuration() / (manager->goodPostureDuration() + manager->poorPostureDuration()));
    EXPECT_GE(states.count(), 4); // suspectedBad, bad, recovering, good
}

struct MovementCase {
    const char* name;
    double turn;
    double gap;
    bool reset;
};

class HeadMovementTest : public SessionFixture, public ::testing::WithParamInterface<MovementCase> { };

TEST_P(HeadMovementTest, FastTurnsResetTheDetector)
{
    const MovementCase& row = GetParam();
    configure([](AppSettings& s) { s.uprightGravity = listOf(turned(0.0)); });
    manager->startMonitoring();
    // The first input of a fresh detector is not smoothed, so 0.7 rad is beyond 25 degrees at once
    // and the 2 s delay runs out well within these 5 s. The test needs a bad posture to start
    // from, because a reset shows only as a change back to good.
    hold(0.7, 5.0, 0.5, turned(0.0));
    ASSERT_EQ(manager->postureState(), PostureState::bad);
    const double good = manager->goodPostureDuration();
    const double poor = manager->poorPostureDuration();

    sample(0.7, row.gap, turned(row.turn));
    if (row.reset) {
        EXPECT_EQ(manager->postureState(), PostureState::good);
        EXPECT_EQ(manager->connectionState(), AppConnectionState::monitoring());
        EXPECT_EQ(manager->poorPostureDuration(), poor) << "a moving sample accounts no time";
        // The next sample is measured from the moving one and judged afresh.
        sample(0.7, 1.0, turned(row.turn));
        // One sample is enough to be suspected again, since the reset detector takes 0.7
        // unsmoothed. Its state is not bad, because the warning delay starts over too, and
        // suspected time is added to the good side.
        EXPECT_EQ(manager->postureState(), PostureState::suspectedBad);
        EXPECT_EQ(manager->goodPostureDuration(), good + 1.0);
    } else {
        EXPECT_EQ(manager->postureState(), PostureState::bad);
        // Without a reset the posture stays bad and the gap is poor time, but the 2.5 s gap is
        // over the limit and adds nothing.
        EXPECT_EQ(manager->poorPostureDuration(), poor + (row.gap <= 2.0 ? row.gap : 0.0));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HeadMovementTest,
    ::testing::Values(MovementCase{"fast", 0.6, 1.0, true}, MovementCase{"slow", 0.4, 1.0, false},
        MovementCase{"fastOverHalfASecond", 0.3, 0.5, true},
        // Over a gap longer than 2 s the rate is not judged.
        MovementCase{"afterLongGap", 1.0, 2.5, false}),
    [](const ::testing::TestParamInfo<MovementCase>& param) { return std::string(param.param.name); });

// Calibrations 0.4 rad either side of level, so a level head is exactly as far from both.
constexpr double side = 0.4;

struct ContextCase {
    const char* name;
    bool upright;
    bool reclined;
    std::optional<double> baseline;
    std::optional<GravityVector> before;
    GravityVector live;
    PostureContext context;
    // The drop in radians that should reach the detector, for a raw pitch of 0.3.
    double input;
};

class ContextChoiceTest : public SessionFixture, public ::testing::WithParamInterface<ContextCase> { };

TEST_P(ContextChoiceTest, PicksTheNearerCalibrationWithinSixtyDegrees)
{
    const ContextCase& row = GetParam();
    configure([&](AppSettings& s) {
        s.baselinePitch = row.baseline;
        s.uprightGravity = row.upright ? std::optional(listOf(turned(-side))) : std::nullopt;
        s.reclinedGravity = row.reclined ? std::optional(listOf(turned(side))) : std::nullopt;
    });
    manager->startMonitoring();
    // The rows that set this use the reclined calibration itself, so the session is in the
    // reclined context when the live sample arrives. The reload then makes the live sample a first
    // one again; otherwise its reported value would be blended with the earlier drop.
    if (row.before) {
        sample(0.3, 0.5, *row.before);
        manager->reloadDetector(); // a fresh reported smoother, the context stays
    }
    sample(0.3, 0.5, row.live);
    EXPECT_EQ(manager->postureContext(), row.context);
    // The first reported value after a reload is the detector's input itself.
    EXPECT_NEAR(manager->currentPitchDelta(), row.input, 1e-12);
}

// Level head rotated sideways (about y) so that it is `angle` away from both calibrations.
GravityVector awayFromBoth(double angle)
{
    // cos(phi) · cos(side) is the cosine of the angle to either calibration. This works for angles
    // of at least side: at exactly 0.4 the ratio is 1 and phi is 0, the level head.
    const double phi = std::acos(std::cos(angle) / std::cos(side));
    return GravityVector{std::sin(phi), 0.0, -std::cos(phi)};
}

// A few rows in numbers: a level head is 0.4 from both vectors and goes upright, with a drop of
// 0.4, or of 0.3 - 0.05 = 0.25 once a baseline is stored. At 1.2 with only an upright vector the
// head is 1.6 rad away, far beyond 60 degrees, and the drop is still that angle. Both rows near 60
// degrees start reclined, so 59 shows a switch and 61 shows the context being kept.
INSTANTIATE_TEST_SUITE_P(Rows, ContextChoiceTest,
    ::testing::Values(ContextCase{"tieGoesUpright", true, true, std::nullopt, std::nullopt, turned(0.0),
                          PostureContext::upright, side},
        ContextCase{
            "uprightUsesBaselinePitch", true, true, 0.05, std::nullopt, turned(0.0), PostureContext::upright, 0.25},
        ContextCase{
            "nearerReclinedUsesAngle", true, true, 0.05, std::nullopt, turned(0.3), PostureContext::reclined, 0.1},
        ContextCase{
            "nearerUpright", true, true, std::nullopt, std::nullopt, turned(-0.3), PostureContext::upright, 0.1},
        ContextCase{"tieAt59Degrees", true, true, std::nullopt, turned(side), awayFromBoth(59 * degree),
            PostureContext::upright, 59 * degree},
        ContextCase{"beyond60KeepsContext", true, true, 0.05, turned(side), awayFromBoth(61 * degree),
            PostureContext::reclined, 0.25},
        ContextCase{"beyond60WithoutBaseline", true, false, std::nullopt, std::nullopt, turned(1.2),
            PostureContext::upright, 1.2 + side},
        ContextCase{
            "onlyReclined", false, true, std::nullopt, std::nullopt, turned(0.5), PostureContext::reclined, 0.1},
        ContextCase{"onlyUpright", true, false, 0.05, std::nullopt, turned(0.0), PostureContext::upright, 0.25},
        // Gravity exactly zero: the raw pitch, context untouched.
        ContextCase{"zeroGravity", true, true, 0.05, turned(side), GravityVector{}, PostureContext::reclined, 0.3}),
    [](const ::testing::TestParamInfo<ContextCase>& param) { return std::string(param.param.name); });

TEST_F(SampleProcessingTest, MalformedCalibrationListsAreLeftOutAndTheBaselineJudges)
{
    configure([](AppSettings& s) {
        s.baselinePitch = 0.05;
        s.uprightGravity = QList<double>{0.0, -1.0};
    });
    manager->startMonitoring();
    // The two-number list is ignored, so the gravity of this sample plays no part and the drop is
    // 0.3 - 0.05. Had the list been used, the angle would have mattered for the context.
    sample(0.3, 0.5, turned(0.2));
    EXPECT_EQ(manager->postureContext(), PostureContext::upright);
    EXPECT_NEAR(manager->currentPitchDelta(), 0.25, 1e-12);
    hold(0.8, 5.0, 0.5, turned(0.2));
    EXPECT_EQ(manager->postureState(), PostureState::bad) << "detection stays on";

    // Nothing usable left mid-session: the raw pitch is judged, never nothing.
    configure([](AppSettings& s) { s.baselinePitch.reset(); });
    // The reload takes up the missing baseline and restarts the smoother. That is why a single
    // sample reports exactly 0.3, measured from 0.0, and not a blend with the 0.75 held before.
    manager->reloadDetector();
    sample(0.3, 0.5, turned(0.2));
    EXPECT_NEAR(manager->currentPitchDelta(), 0.3, 1e-12);
}

struct ReclinedCase {
    const char* name;
    bool adaptive;
    double angle;
    PostureState state;
};

class ReclinedMarginTest : public SessionFixture, public ::testing::WithParamInterface<ReclinedCase> { };

TEST_P(ReclinedMarginTest, NeedsSixDegreesMoreAndCarriesLevelLoad)
{
    // The sensitivity gives a threshold of 25 degrees, 0.436 rad, and the reclined margin raises
    // it to 31 degrees, 0.541 rad. So 0.5 is still good and 0.56 is suspected, while 0.5 without
    // the margin is already too far. The first sample is unsmoothed, so one is enough to decide.
    const ReclinedCase& row = GetParam();
    configure([&](AppSettings& s) {
        s.baselinePitch.reset();
        s.reclinedGravity = listOf(turned(0.0));
        s.adaptiveSensitivityEnabled = row.adaptive;
    });
    manager->startMonitoring();
    sample(0.0, 0.5, turned(row.angle));
    EXPECT_EQ(manager->postureContext(), PostureContext::reclined);
    EXPECT_EQ(manager->postureState(), row.state);
    EXPECT_NEAR(manager->currentPitchDelta(), row.angle, 1e-12) << "the margin never changes the reported pitch";
    // The load stays at the level value even for 0.56 rad, because the drop is turned into load
    // only in the upright context.
    EXPECT_EQ(manager->currentNeckLoadKg(), neutralNeckLoadKg);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReclinedMarginTest,
    ::testing::Values(ReclinedCase{"withinMargin", true, 0.5, PostureState::good},
        ReclinedCase{"beyondMargin", true, 0.56, PostureState::suspectedBad},
        ReclinedCase{"adaptiveOff", false, 0.5, PostureState::suspectedBad}),
    [](const ::testing::TestParamInfo<ReclinedCase>& param) { return std::string(param.param.name); });

class AdaptiveMarginTest : public SessionFixture {
protected:
    // One spike that the detector suspects and then lets go without a warning.
    PostureState dip()
    {
        // Blended in with weight 0.2, a spike of 3.0 lifts a level head to about 0.6 rad. That is
        // more than 25 degrees plus the full margin of 8 (33 degrees, 0.576 rad), so the spike is
        // still suspected when the margin is at its cap.
        sample(3.0);
        // Read before the level samples, which bring the state back to good and let the margin
        // grow.
        const PostureState suspected = manager->postureState();
        hold(0.0, 5.0);
        return suspected;
    }
};

TEST_F(AdaptiveMarginTest, GrowsByTwoDegreesPerDipUpToEight)
{
    // The spike needs time to fade before a warning is due: 0.6 rad loses a fifth with each level
    // sample and is at 0.307 after three of them (1.5 s), below both the 25 degree and the 18
    // degree threshold.
    configure([](AppSettings& s) { s.warningDelay = WarningDelay::fiveSeconds; });
    manager->startMonitoring();
    // Level samples have to come first. As the very first input the spike would pass through
    // unsmoothed, as 3.0 instead of 0.6, and fade far too slowly for a short dip.
    hold(0.0, 2.0);
    for (double expected : {2.0, 4.0, 6.0, 8.0, 8.0}) {
        EXPECT_EQ(dip(), PostureState::suspectedBad);
        EXPECT_EQ(manager->postureState(), PostureState::good);
        EXPECT_NEAR(manager->adaptiveDipMargin(), expected * degree, 1e-15);
    }
    EXPECT_EQ(manager->warningCount(), 0);

    // A warning leaves it alone.
    hold(0.9, 10.0);
    // Checked first, because the next line proves something only if a warning was really given.
    // Even with 8 degrees taken off, 0.9 rad is judged as about 44 degrees.
    ASSERT_GT(manager->warningCount(), 0);
    EXPECT_NEAR(manager->adaptiveDipMargin(), 8.0 * degree, 1e-15);

    // A new session starts without it.
    manager->stopMonitoring();
    manager->startMonitoring();
    EXPECT_EQ(manager->adaptiveDipMargin(), 0.0);
}

TEST_F(AdaptiveMarginTest, TurningItOffFreezesTheMargin)
{
    configure([](AppSettings& s) { s.warningDelay = WarningDelay::fiveSeconds; });
    manager->startMonitoring();
    hold(0.0, 2.0);
    dip();
    ASSERT_NEAR(manager->adaptiveDipMargin(), 2.0 * degree, 1e-15);

    // The margin already earned is kept when the setting goes off; the next dip is still suspected
    // but no longer adds to it.
    configure([](AppSettings& s) { s.adaptiveSensitivityEnabled = false; });
    EXPECT_EQ(dip(), PostureState::suspectedBad);
    EXPECT_NEAR(manager->adaptiveDipMargin(), 2.0 * degree, 1e-15);
}

TEST_F(SampleProcessingTest, SeriesGetsAPointEveryFiveMonitoredSeconds)
{
    manager->startMonitoring();
    hold(0.2, 23.0); // 22.5 s monitored: the first sample accounts nothing
    hold(0.2, 9.0, 3.0); // gaps over 2 s: no time, no points
    // Samples that arrive during the pause must add neither time nor points, although their gaps
    // are short enough to count.
    manager->pause(SessionPauseReason::user);
    hold(0.2, 10.0);
    manager->resume(SessionPauseReason::user);

    const QList<SessionSample>& series = manager->series();
    // Points fall at 0, 5, 10, 15 and 20 monitored seconds. The next would need 25, and the count
    // stops at 22.5.
    ASSERT_EQ(series.size(), 5);
    for (qsizetype i = 0; i < series.size(); ++i) {
        EXPECT_EQ(series[i].elapsed, 5.0 * static_cast<double>(i));
    }
    // Converted as radians × 180 ÷ π, in that order.
    EXPECT_EQ(series.back().pitchDegrees, manager->currentPitchDelta() * 180.0 / std::numbers::pi);
    // The pitch was the same throughout, so the point taken at 20 s can be compared with the
    // current figure although more samples followed it.
    EXPECT_NEAR(series.back().pitchDegrees, 0.2 / degree, 1e-9);
    EXPECT_NEAR(series.back().neckLoadKg, estimatedNeckLoadKg(0.2), 1e-9);
}

TEST_F(SampleProcessingTest, PeakLoadNeverFalls)
{
    manager->startMonitoring();
    hold(0.3, 10.0);
    const double peak = manager->peakNeckLoadKg();
    EXPECT_NEAR(peak, estimatedNeckLoadKg(0.3), 1e-6);
    EXPECT_EQ(manager->currentNeckLoadKg(), peak);

    // The smoothed drop falls from 0.3 towards -0.2 and passes below zero at the fifth sample, so
    // ten seconds are ample for the current load to settle at the level value.
    hold(-0.2, 10.0);
    EXPECT_EQ(manager->peakNeckLoadKg(), peak);
    EXPECT_EQ(manager->currentNeckLoadKg(), neutralNeckLoadKg) << "looking up counts as level";
}

TEST_F(SampleProcessingTest, AnObserverStoppingTheSessionMidSampleEndsItsJudging)
{
    manager->startMonitoring();
    hold(0.0, 5.0);
    // Stopped from the poor-time signal of the very sample that turns the posture bad.
    QObject::connect(
        manager.get(), &MacSessionManager::poorPostureDurationChanged, manager.get(),
        [this] { manager->stopMonitoring(); }, Qt::DirectConnection);
    // The direct connection runs stopMonitoring() inside the signal, while the manager is still
    // working on that sample. The remaining samples of this stretch arrive after the stop and must
    // not be judged or start anything either.
    hold(0.7, 10.0);

    ASSERT_FALSE(manager->isMonitoring());
    const std::vector<PostureSession> stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(manager->postureState(), PostureState::good);
    // The sample that ends the session is also the one that would bring the first warning. The
    // live count and the stored record therefore have to agree on zero, or a warning would have
    // been given after the session was saved.
    EXPECT_EQ(manager->warningCount(), stored[0].warningCount);
    EXPECT_EQ(stored[0].warningCount, 0);
    EXPECT_TRUE(audio.cues.empty()) << "no cue for a session that has ended";
    EXPECT_TRUE(notifications.postureReminders.empty());
    EXPECT_EQ(manager->series(), stored[0].samples());
}

TEST_F(SampleProcessingTest, InvalidSamplesOnlyKeepTheSessionAlive)
{
    manager->startMonitoring();
    hold(0.0, 5.0);
    const double good = manager->goodPostureDuration();
    const auto seriesSize = manager->series().size();

    // Two minutes of unusable samples: longer than the silence limit.
    hold(std::nan(""), 120.0, 1.0);
    // A sample without a usable pitch still proves that the sensor is sending, so it moves the
    // last sample date forward but adds no time and no series point.
    EXPECT_TRUE(manager->isMonitoring());
    EXPECT_EQ(manager->goodPostureDuration(), good);
    EXPECT_EQ(manager->series().size(), seriesSize);
    EXPECT_EQ(manager->lastSampleDate(), scheduler.now());
}

} // namespace
} // namespace stelvane
