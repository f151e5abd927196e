/*
 * Checks what the menu bar panel says for a given session state, calibration, motion source and
 * stored day. Tables of rows drive one long-lived model: a row sets the fake session or the
 * settings and then reads the texts, which follow at once. The change signal takes another path,
 * as it is queued for the next turn and sent when a shown value differs. The live score and tilt
 * come from the session, while the day's score text comes from the history and needs a refresh.
 */
#include "app/screen_models/MenuBarViewModel.h"
#include "app/foundation/Angles.h"
#include "shared/SymbolRegistry.h"
#include "tests/screen_models/StatusModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using Pause = std::optional<SessionPauseReason>;
using State = test::FakeSessionStatus::State;

// Adds nothing to the shared fixture and gives these tests a suite name of their own.
class MenuBarViewModelTest : public test::StatusModelFixture { };

TEST_F(MenuBarViewModelTest, eachSessionStateHasItsSymbolTitleSpokenTitleAndSentence)
{
    // Which calibration is stored. Upright or reclined alone is enough to count as calibrated,
    // just as the older-looking baseline is.
    enum class Calibration { none, baselineOnly, uprightOnly, reclinedOnly };
    struct Row {
        const char* name;
        bool monitoring;
        Pause pause;
        PostureState posture;
        Calibration calibration;
        bool headphones;
        const char* symbol;
        const char* title;
        const char* message;
        bool canStart;
    };
    const auto good = PostureState::good;
    // The rows show what outranks what. A missing calibration comes before a missing headset, a
    // pause hides the posture (both paused rows have a bad one), and the two kinds of pause read
    // the same. Starting needs a calibration and a connected headset, and the last row shows that
    // this also holds while monitoring.
    const Row rows[] = {
        {"idle, not calibrated, headset on", false, {}, good, Calibration::none, true, "figure.seated.side",
            "Not calibrated", "Calibrate once to start monitoring.", false},
        {"idle, not calibrated, no headset", false, {}, good, Calibration::none, false, "figure.seated.side",
            "Not calibrated", "Calibrate once to start monitoring.", false},
        {"idle, baseline alone, headset on", false, {}, good, Calibration::baselineOnly, true, "figure.seated.side",
            "Ready to monitor", "Start a session whenever you settle in.", true},
        {"idle, upright alone, headset on", false, {}, good, Calibration::uprightOnly, true, "figure.seated.side",
            "Ready to monitor", "Start a session whenever you settle in.", true},
        {"idle, reclined alone, no headset", false, {}, good, Calibration::reclinedOnly, false, "figure.seated.side",
            "Headset not connected", "Connect your headset and put it on to begin.", false},
        {"paused by the user", true, SessionPauseReason::user, PostureState::bad, Calibration::baselineOnly, true,
            "pause.circle", "Paused", "Monitoring resumes when you're back.", true},
        {"paused by the system", true, SessionPauseReason::system, PostureState::bad, Calibration::baselineOnly, true,
            "pause.circle", "Paused", "Monitoring resumes when you're back.", true},
        {"good", true, {}, good, Calibration::baselineOnly, true, "checkmark.circle.fill", "Good posture",
            "Head is nicely balanced.", true},
        {"suspected bad", true, {}, PostureState::suspectedBad, Calibration::baselineOnly, true, "arrow.down.circle",
            "Easing forward", "Your head is starting to drop.", true},
        {"bad", true, {}, PostureState::bad, Calibration::baselineOnly, true, "figure.seated.side",
            "Looking down a while", "You've been looking down \u2014 time to lift your head.", true},
        {"recovering", true, {}, PostureState::recovering, Calibration::baselineOnly, false, "arrow.up.circle.fill",
            "Lifting back up", "Nice \u2014 settling back into a good position.", false},
    };
    // One model serves all rows, so the texts have to follow the state and cannot be fixed when it
    // is made.
    const auto model = makeMenuBar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        changeSettings([&](AppSettings& s) {
            // Settings last from row to row. Without clearing all three, a calibration from an
            // earlier row would make a later one look calibrated in a way it does not name.
            s.baselinePitch.reset();
            s.uprightGravity.reset();
            s.reclinedGravity.reset();
            if (row.calibration == Calibration::baselineOnly) {
                s.baselinePitch = 0.1;
            } else if (row.calibration == Calibration::uprightOnly) {
                s.uprightGravity = QList<double>{0.0, 0.0, -1.0};
            } else if (row.calibration == Calibration::reclinedOnly) {
                s.reclinedGravity = QList<double>{0.0, -1.0, 0.0};
            }
        });
        // Builds a whole new state, so fields not named here take their defaults and nothing is
        // carried over from the row before.
        m_session.set(State{.isMonitoring = row.monitoring,
            .pauseReason = row.pause,
            .postureState = row.posture,
            .headphonesConnected = row.headphones});
        // Read without running queued calls: the getters are current straight after the session
        // changes, even though the signal comes later.
        EXPECT_EQ(model->statusSymbol(), QString::fromUtf8(row.symbol));
        // A name the registry does not know could match the table and still have no drawing.
        EXPECT_TRUE(SymbolRegistry::names().contains(model->statusSymbol())) << "drawn by the registry";
        EXPECT_EQ(model->title(), QString::fromUtf8(row.title));
        EXPECT_EQ(model->statusMessage(), QString::fromUtf8(row.message));
        EXPECT_EQ(model->canStartSession(), row.canStart);
        // Spoken text depends on monitoring first. While idle it says not monitoring, even where
        // the title reads Not calibrated or Ready to monitor; a paused session still counts as
        // monitoring and speaks its title.
        const QString spoken = row.monitoring ? QStringLiteral("Stelvane \u2014 ") + QString::fromUtf8(row.title)
                                              : QStringLiteral("Stelvane \u2014 not monitoring");
        EXPECT_EQ(model->accessibilityTitle(), spoken);
    }
}

TEST_F(MenuBarViewModelTest, withoutTheHeadsetThePanelSaysWhatTheMotionSourceLacks)
{
    // The same availability means different things by origin: unsupported is a busy port for a
    // tracker and an unreadable file for a recording. An empty origin stands for the headset.
    struct Row {
        const char* name;
        HeadMotionOrigin origin;
        MotionAvailability availability;
        QString title;
        QString message;
    };
    // The port and the file name of the origin appear in the sentences, so the user can see which
    // source is meant.
    const Row rows[] = {
        {"a headset", {}, MotionAvailability::noDevice, QStringLiteral("Headset not connected"),
            QStringLiteral("Connect your headset and put it on to begin.")},
        {"no tracker yet", HeadMotionOrigin::tracker(5151), MotionAvailability::noDevice,
            QStringLiteral("Head tracker not connected"),
            QStringLiteral("Start a head tracker that sends \u201CUDP over network\u201D poses to 127.0.0.1:5151, or "
                           "replay a recording with --motion-replay.")},
        {"the tracker's port busy", HeadMotionOrigin::tracker(5151), MotionAvailability::unsupported,
            QStringLiteral("Tracker port in use"),
            QStringLiteral("Can't listen for a head tracker on 127.0.0.1:5151. Is another program using the port?")},
        {"a recording that can't be read", HeadMotionOrigin::recording(QStringLiteral("desk.txt")),
            MotionAvailability::unsupported, QStringLiteral("Recording can't be read"),
            QStringLiteral("The recording desk.txt can't be read.")},
    };
    // A missing calibration would outrank these titles, and each row would read Not calibrated.
    changeSettings([](AppSettings& s) { s.baselinePitch = 0.1; });
    const auto model = makeMenuBar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Monitoring and the headset are left at their defaults, idle and not connected, which is
        // the state in which the motion source decides the text.
        m_session.set(State{.motionOrigin = row.origin, .motionAvailability = row.availability});
        EXPECT_EQ(model->title(), row.title);
        EXPECT_EQ(model->statusMessage(), row.message);
        // The symbol stays the idle figure; just the words tell the sources apart.
        EXPECT_EQ(model->statusSymbol(), QStringLiteral("figure.seated.side"));
    }
}

TEST_F(MenuBarViewModelTest, theTiltShowsWholeDegreesDownwardWhileRunningUnpaused)
{
    // The tilt is absent, not an empty string or 0°, whenever there is nothing to show.
    struct Row {
        const char* name;
        double degrees;
        Pause pause;
        std::optional<QString> tilt;
    };
    // Rounding comes before the test for zero: 0.4 becomes 0 and vanishes, 0.5 becomes 1 and
    // shows. Positive means downward, so looking up by 8 degrees shows nothing.
    const Row rows[] = {
        {"0.4 degrees rounds to nothing", 0.4, {}, std::nullopt},
        {"0.5 degrees rounds up", 0.5, {}, QStringLiteral("1\u00B0")},
        {"12.4 degrees", 12.4, {}, QStringLiteral("12\u00B0")},
        {"looking up", -8.0, {}, std::nullopt},
        {"paused", 12.0, SessionPauseReason::system, std::nullopt},
    };
    const auto model = makeMenuBar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The session reports the difference from the baseline in radians, while the rows and the
        // text are in degrees.
        m_session.set(State{
            .isMonitoring = true, .pauseReason = row.pause, .currentPitchDelta = radiansFromDegrees(row.degrees)});
        EXPECT_EQ(model->tiltText(), row.tilt);
    }
    // The same 12 degrees that would show during a session are hidden once monitoring is off.
    m_session.set(State{.isMonitoring = false, .currentPitchDelta = radiansFromDegrees(12.0)});
    EXPECT_EQ(model->tiltText(), std::nullopt);
    // A reading that is not a number has to be sorted out before rounding, since converting NaN to
    // an integer is undefined in C++.
    m_session.set(State{.isMonitoring = true, .currentPitchDelta = std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(model->tiltText(), std::nullopt);
}

TEST_F(MenuBarViewModelTest, theRingShowsTheLiveScoreAndTheTextOnlyTheStoredOne)
{
    const auto model = makeMenuBar();
    // With no session today the ring has no value and the text is a dash. This differs from a day
    // whose sessions have no measured time, which scores full.
    EXPECT_EQ(model->scorePercent(), std::nullopt);
    EXPECT_EQ(model->todayScoreText(), QStringLiteral("\u2014"));

    store({test::scoredSession(test::berlin(6, 20, 9), 600.0, 0.83)});
    // Refreshing directly brings the stored session in at once, without waiting for the queued
    // turn.
    model->refresh();
    EXPECT_EQ(model->scorePercent(), 83);
    EXPECT_EQ(model->todayScoreText(), QStringLiteral("83%"));

    // 15 s measured: the session has no ratio yet.
    m_session.set(State{.isMonitoring = true, .goodPostureRatio = std::nullopt});
    EXPECT_EQ(model->scorePercent(), std::nullopt);
    EXPECT_EQ(model->todayScoreText(), QStringLiteral("83%"));
    // 42.5% rounds half up to 43. The text keeps the stored day until the history changes.
    m_session.set(State{.isMonitoring = true, .goodPostureRatio = 0.425});
    EXPECT_EQ(model->scorePercent(), 43);
    EXPECT_EQ(model->todayScoreText(), QStringLiteral("83%"));
}

TEST_F(MenuBarViewModelTest, aDayWithoutMonitoredTimeScoresFull)
{
    // Zero seconds good of zero seconds measured has no quotient, so the score is defined as 100
    // instead of being divided.
    store({test::scoredSession(test::berlin(6, 20, 9), 0.0, 0.0)});
    const auto model = makeMenuBar();
    // Makes sure the day has a summary. Without one the score would be absent, and the checks
    // below would fail for another reason.
    ASSERT_TRUE(model->todaySummary().has_value());
    EXPECT_EQ(model->scorePercent(), 100);
    EXPECT_EQ(model->todayScoreText(), QStringLiteral("100%"));
}

TEST_F(MenuBarViewModelTest, liveChangesNotifyOncePerTurnAndOnlyWhenSomethingShownMoved)
{
    const auto model = makeMenuBar();
    // Attached after the model is made, so the count starts at zero whatever building it may have
    // sent.
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    // Changes the tilt and keeps the rest of the state equal between calls, so a signal can come
    // from nothing else once monitoring is on.
    const auto tilt = [&](double degrees) {
        m_session.set(State{.isMonitoring = true, .currentPitchDelta = radiansFromDegrees(degrees)});
    };
    // Both calls fall into one turn. The first switches monitoring on and shows 12°, the second
    // changes the angle but not the text.
    tilt(12.2);
    tilt(12.3);
    EXPECT_EQ(changed.count(), 0) << "a burst waits for the next turn";
    test::runQueued();
    EXPECT_EQ(changed.count(), 1);

    // The queued update runs, finds 12° again and stays silent. At 12.6 the text becomes 13° and
    // the signal is sent.
    tilt(12.4);
    test::runQueued();
    EXPECT_EQ(changed.count(), 1) << "still 12 degrees";
    tilt(12.6);
    test::runQueued();
    EXPECT_EQ(changed.count(), 2);

    calibrate();
    EXPECT_EQ(changed.count(), 2) << "while monitoring without a headset nothing shown reads the calibration";
    // Now the calibration matters: idle with the headset on, the title is Ready to monitor, where
    // without it the panel would ask to calibrate first.
    m_session.set(State{.isMonitoring = false, .headphonesConnected = true});
    test::runQueued();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(model->title(), QStringLiteral("Ready to monitor"));
}

} // namespace
} // namespace stelvane
