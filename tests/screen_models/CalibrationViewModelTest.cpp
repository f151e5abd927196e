/*
 * Drives the calibration screen's model through captures, with motion, session and clock faked and
 * a real settings store on a temporary file. Samples enter through the motion fanout and reach the
 * model as queued events, so the helpers flush the queue before a test looks at the outcome. Two
 * clocks are at work: the samples' own timestamps close the capture window, while the virtual
 * scheduler drives the fallback for a source that falls silent. Results are read from the model's
 * phase, message and live values, from the stored settings, and from the counts and journal the
 * fakes keep.
 */
#include "app/screen_models/CalibrationViewModel.h"

#include "app/foundation/SettingsFileDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/model/AppSettings.h"
#include "app/storage/SettingsStore.h"
#include "tests/engine/EngineFakes.h"

#include <QCoreApplication>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace stelvane {
namespace {

using Phase = CalibrationViewModel::Phase;
using namespace std::chrono_literals;

// In radians, like the pitches; the rows below speak of it as 4 degrees.
constexpr double limit = CalibrationViewModel::stillnessLimit;
constexpr GravityVector level{0.0, 0.0, -1.0};
// The zero vector is how a sample without gravity looks; it has no direction to compare.
constexpr GravityVector noGravity{};

// Level gravity turned by `angle` about the ear-to-ear axis.
GravityVector tilted(double angle)
{
    // The result has length 1, and an angle of 0 gives level. Two such vectors are as far apart as
    // their angles: tilted(0.4) and tilted(-0.3) lie 0.4 and 0.3 from level and 0.7 from each
    // other, which the tables below build on.
    return {0.0, std::sin(angle), -std::cos(angle)};
}

// The settings hold a direction as a plain list in the order x, y, z.
QList<double> stored(const GravityVector& gravity)
{
    return {gravity.x, gravity.y, gravity.z};
}

void runQueued()
{
    // Delivers queued events on the spot, so no test has to run an event loop. The second pass
    // takes whatever is still queued after the first.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// The model is handed the store, motion, session and scheduler, so it is declared last: it is
// built after all of them and destroyed before them. Keep it last when adding members.
class CalibrationViewModelTest : public ::testing::Test {
protected:
    CalibrationViewModelTest()
        : m_defaults(std::make_unique<SettingsFileDefaults>(m_dir.filePath(QStringLiteral("settings.ini"))))
        , m_store(std::make_unique<SettingsStore>(*m_defaults))
    {
        // Done in the body because the scheduler, motion and session are declared after the store
        // and do not exist yet while the initialisers above run.
        makeModel();
    }

    void makeModel()
    {
        model = std::make_unique<CalibrationViewModel>(CalibrationViewModel::Services{
            .motion = motion, .settings = *m_store, .session = session, .scheduler = scheduler});
    }
    const AppSettings& settings() const { return m_store->settings(); }
    void setSettings(const AppSettings& settings) { m_store->setSettings(settings); }
    // What another process finds in the settings file.
    AppSettings settingsInFile() const
    {
        // Opens the file afresh, so a value that m_store holds only in memory would be missing
        // from the result.
        SettingsFileDefaults reader(
            m_dir.filePath(QStringLiteral("settings.ini")), SettingsFileDefaults::Access::readOnly);
        return SettingsStore(reader).settings();
    }

    // Samples `step` seconds apart, each with its pitch and gravity (taken in turn). The first
    // comes at a whole second after the last delivery; with `closesWindow` the last comes
    // exactly one capture window after the first.
    void deliver(const std::vector<double>& pitches, const std::vector<GravityVector>& gravities, double step = 0.1,
        bool closesWindow = false)
    {
        // After a last sample at 2.3 the next delivery starts at 3.0, so timestamps keep rising
        // from one delivery to the next.
        const double first = std::floor(m_time) + 1.0;
        for (std::size_t i = 0; i < pitches.size(); ++i) {
            // A single vector serves all samples, while two alternate, which puts equally many on
            // either side when the number of pitches is even.
            const GravityVector g = gravities[i % gravities.size()];
            // The closing time is computed directly and not from steps. With ten pitches and a
            // window of 1.0 s the step is 0.1: the ninth comes at 0.8 s and the tenth at 1.0 s
            // instead of 0.9 s, so the last sample both counts and closes the window.
            m_time = closesWindow && i + 1 == pitches.size() ? first + CalibrationViewModel::captureWindow
                                                             : first + static_cast<double>(i) * step;
            motion.fanout->yield(PitchSample{
                .pitch = pitches[i], .gravityX = g.x, .gravityY = g.y, .gravityZ = g.z, .timestamp = m_time});
        }
        runQueued();
    }
    // A capture of `pitches` spread over one capture window of sample time, opened and started.
    void capture(PostureContext target, const std::vector<double>& pitches, const std::vector<GravityVector>& gravities)
    {
        // Safe to repeat on an open screen: a second begin() takes no second claim or stream.
        model->begin();
        model->startCapture(target);
        deliver(pitches, gravities, CalibrationViewModel::captureWindow / static_cast<double>(pitches.size()), true);
    }
    void captureStill(PostureContext target, GravityVector gravity = level, double pitch = 0.1)
    {
        // Twenty equal samples, twice the ten that are enough for a capture to pass.
        capture(target, std::vector<double>(20, pitch), {gravity});
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsFileDefaults> m_defaults;
    std::unique_ptr<SettingsStore> m_store;
    // Sample time, which runs separately from the scheduler's clock: delivering samples does not
    // move the scheduler, and advancing the scheduler does not age the samples.
    double m_time = 0.0;

public:
    // The starting date is the one expected later as the first calibration date.
    VirtualScheduler scheduler{Date{1000.0}};
    test::FakeMotion motion;
    test::FakeCalibratingSession session;
    std::unique_ptr<CalibrationViewModel> model;
};

TEST_F(CalibrationViewModelTest, tooFewPitchesFailWhenTheWindowClosesOrTheFallbackFires)
{
    // Nine samples, the ninth 1.0 s after the first: the window closes short.
    capture(PostureContext::upright, std::vector<double>(9, 0.0), {level});
    // Ten samples pass in the tests below, so nine is the largest number that is still too few.
    // The ninth closes the window, but counting it does not help.
    EXPECT_EQ(model->phase(), Phase::idle);
    EXPECT_EQ(model->failureMessage(), CalibrationViewModel::notEnoughMotionMessage);

    // Three samples and then silence: the fallback ends the capture after 2.5 s of wall time.
    model->startCapture(PostureContext::upright);
    // Starting again clears the message of the failed attempt straight away, before a sample
    // arrives.
    EXPECT_EQ(model->failureMessage(), std::nullopt);
    deliver({0.0, 0.0, 0.0}, {level});
    // The three samples span only 0.2 s, so they cannot close the window. One millisecond short of
    // 2.5 s the capture is still open, and the next one ends it.
    scheduler.advance(2499ms);
    EXPECT_EQ(model->phase(), Phase::capturing);
    scheduler.advance(1ms);
    EXPECT_EQ(model->phase(), Phase::idle);
    EXPECT_EQ(model->failureMessage(), CalibrationViewModel::notEnoughMotionMessage);
    EXPECT_EQ(settings(), AppSettings{}) << "a rejected capture stores nothing";
    EXPECT_EQ(session.reloads, 0);
}

TEST_F(CalibrationViewModelTest, stillnessIsJudgedOnThePitchRangeAndEachGravityVectorsAngleToTheMean)
{
    // In radians: large enough not to drown in rounding, yet far too small to matter beside the
    // limit. For pitch, a range of exactly the limit still passes.
    constexpr double tiny = 1e-6;
    struct Row {
        const char* name;
        std::vector<double> pitches;
        std::vector<GravityVector> gravities;
        bool passes;
    };
    // Equal numbers of vectors on either side of level keep the mean level.
    const std::vector<Row> rows = {
        {"pitch range of exactly 4 degrees", {0.0, limit, 0.0, limit, 0.0, limit, 0.0, limit, 0.0, limit}, {level},
            true},
        {"pitch range just over 4 degrees", {0.0, limit + tiny, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {level},
            false},
        {"gravity just inside 4 degrees of the mean", std::vector<double>(10, 0.0),
            {tilted(limit - tiny), tilted(-(limit - tiny))}, true},
        {"gravity just over 4 degrees from the mean", std::vector<double>(10, 0.0),
            {tilted(limit + tiny), tilted(-(limit + tiny))}, false},
        {"zero vectors do not count against the mean", std::vector<double>(10, 0.0), {level, noGravity}, true},
    };
    // The two gravity rows just inside and just over the limit alternate between directions almost
    // 8 degrees apart. The first still passes, because each vector is measured against the mean,
    // which is level, and not against the others.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row without a calibration, so a stored upright direction can only come from
        // that row's capture.
        setSettings({});
        capture(PostureContext::upright, row.pitches, row.gravities);
        EXPECT_EQ(model->phase(), row.passes ? Phase::success : Phase::idle);
        EXPECT_EQ(
            model->failureMessage(), row.passes ? std::nullopt : std::optional(CalibrationViewModel::movedMessage));
        EXPECT_EQ(settings().uprightGravity.has_value(), row.passes);
        model->end();
    }
}

TEST_F(CalibrationViewModelTest, withoutGravitySittingStoresThePitchOnlyAndLyingDownFails)
{
    AppSettings before;
    // A direction from before, so a failed capture that cleared or overwrote it would show in the
    // comparison with the earlier settings.
    before.reclinedGravity = stored(tilted(1.2));
    setSettings(before);

    captureStill(PostureContext::reclined, noGravity);
    EXPECT_EQ(model->phase(), Phase::idle);
    EXPECT_EQ(model->failureMessage(), CalibrationViewModel::reclinedNeedsGravityMessage);
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(session.reloads, 0);

    // Needs no new begin(): a failed capture leaves the screen open and ready for the next
    // attempt.
    model->startCapture(PostureContext::upright);
    // Eleven samples 0.1 s apart put the last one 1.0 s after the first, so the window closes
    // without the helper's closing sample.
    deliver(std::vector<double>(11, 0.25), {noGravity});
    EXPECT_EQ(model->phase(), Phase::success);
    EXPECT_EQ(model->failureMessage(), std::nullopt);
    EXPECT_DOUBLE_EQ(settings().baselinePitch.value_or(0.0), 0.25);
    // The capture succeeds on pitch alone. With no direction to store, the upright one stays
    // absent, and the reclined one from before is not touched.
    EXPECT_EQ(settings().uprightGravity, std::nullopt);
    EXPECT_EQ(settings().reclinedGravity, before.reclinedGravity);
    EXPECT_EQ(session.reloads, 1);
    EXPECT_EQ(model->currentGravity(), std::nullopt) << "a zero vector is no live direction";
    EXPECT_DOUBLE_EQ(model->currentPitch().value_or(0.0), 0.25);
}

TEST_F(CalibrationViewModelTest, eachPositionStoresItsOwnValuesAndTheFirstDateStays)
{
    AppSettings before;
    // The capture lying down runs at a pitch of 0.1, so a baseline that still reads 0.5 afterwards
    // shows that this position leaves the sitting pitch alone.
    before.baselinePitch = 0.5;
    before.uprightGravity = stored(tilted(0.5));
    setSettings(before);

    // Lying down: only the reclined direction.
    const GravityVector lying{0.0, -0.6, -0.8};
    // The vector already has length 1, as 0.36 and 0.64 add up to 1, so it should be stored with
    // the same components.
    captureStill(PostureContext::reclined, lying);
    EXPECT_EQ(model->phase(), Phase::success);
    EXPECT_EQ(settings().baselinePitch, 0.5);
    EXPECT_EQ(settings().uprightGravity, before.uprightGravity);
    ASSERT_TRUE(settings().reclinedGravity.has_value());
    EXPECT_NEAR((*settings().reclinedGravity)[1], -0.6, 1e-12);
    EXPECT_NEAR((*settings().reclinedGravity)[2], -0.8, 1e-12);
    // Stamped by the scheduler's clock, which has not moved since the fixture was built.
    const std::optional<Date> firstDate = settings().firstCalibrationDate;
    EXPECT_EQ(firstDate, Date{1000.0});
    EXPECT_EQ(session.reloads, 1);

    // Sitting: the upright direction (as a unit vector) and the mean pitch replace the old ones.
    scheduler.advanceSeconds(60.0);
    // Five pitches of 0.1 and five of 0.12 average 0.11 with a range of 0.02, well inside the
    // limit. The gravity has length 2 and has to be stored as level, with length 1. The clock now
    // stands at 1060, so a second stamp would differ from the first.
    capture(PostureContext::upright, {0.1, 0.12, 0.1, 0.12, 0.1, 0.12, 0.1, 0.12, 0.1, 0.12},
        {GravityVector{0.0, 0.0, -2.0}});
    EXPECT_EQ(model->phase(), Phase::success);
    EXPECT_NEAR(settings().baselinePitch.value_or(0.0), 0.11, 1e-12);
    EXPECT_EQ(settings().uprightGravity, stored(level));
    EXPECT_NEAR((*settings().reclinedGravity)[1], -0.6, 1e-12);
    EXPECT_EQ(settings().firstCalibrationDate, firstDate) << "stamped once";
    EXPECT_EQ(session.reloads, 2);
    // Compares with a fresh read of the file, so it fails if the store still holds the change
    // back.
    EXPECT_EQ(settingsInFile(), settings()) << "stored at once";
}

TEST_F(CalibrationViewModelTest, startCaptureIsRefusedWhileCapturingOrUnavailableAndInvalidSamplesAreIgnored)
{
    // Set before begin(), which takes the availability from the source.
    motion.currentAvailability = MotionAvailability::noDevice;
    model->begin();
    model->startCapture(PostureContext::upright);
    EXPECT_EQ(model->phase(), Phase::idle) << "unavailable";

    // The first sample after the headset connects brings the availability.
    motion.currentAvailability = MotionAvailability::available;
    deliver({0.0}, {level});
    EXPECT_EQ(model->availability(), MotionAvailability::available);
    model->startCapture(PostureContext::reclined);
    // Asks for the other position on purpose: had it been accepted, the capture target would
    // change.
    model->startCapture(PostureContext::upright);
    EXPECT_EQ(model->phase(), Phase::capturing);
    EXPECT_EQ(model->captureTarget(), PostureContext::reclined) << "the second start changed nothing";

    // Non-finite samples neither count nor move the live values; nine good ones stay too few.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The third sample has a bad pitch and the fourth a bad gravity, each with the other value
    // good. One bad part is enough to discard the whole sample, so the live values stay those of
    // the second.
    deliver({0.1, 0.1, nan, 0.1}, {level, level, level, GravityVector{0.0, inf, -1.0}});
    EXPECT_DOUBLE_EQ(model->currentPitch().value_or(0.0), 0.1);
    EXPECT_EQ(model->currentGravity(), level);
    deliver(std::vector<double>(7, 0.1), {level}, 0.2);
    EXPECT_EQ(model->phase(), Phase::idle);
    EXPECT_EQ(model->failureMessage(), CalibrationViewModel::notEnoughMotionMessage);
}

TEST_F(CalibrationViewModelTest, beginAndEndHoldOneClaimOneStreamAndTheCalibratingMark)
{
    // Created before the first end(), so it shows that closing a screen that was never opened
    // sends no signal either.
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    model->end();
    EXPECT_TRUE(session.journal.isEmpty()) << "end without begin";
    EXPECT_EQ(motion.stopCalls, 0);
    EXPECT_EQ(changed.count(), 0);

    // The source's latest sample is taken over by begin(), so the screen has a pitch and a
    // direction to show before anything new streams in.
    motion.latest = PitchSample{.pitch = 0.3, .gravityZ = -1.0};
    model->begin();
    // The second call refreshes the source again but adds no claim, no stream and no journal
    // entry, so a single end() undoes both.
    model->begin();
    EXPECT_EQ(motion.claims, 1);
    EXPECT_EQ(motion.openStreams(), 1u);
    EXPECT_TRUE(model->holdsMotion());
    EXPECT_EQ(motion.refreshCalls, 2);
    // The order counts: the session is marked as calibrating first, then its probe is stopped, and
    // only then is its state updated.
    EXPECT_EQ(session.journal,
        QStringList({QStringLiteral("calibrating"), QStringLiteral("stopProbe"), QStringLiteral("updateState")}));
    EXPECT_DOUBLE_EQ(model->currentPitch().value_or(0.0), 0.3);
    EXPECT_EQ(model->currentGravity(), level);

    // Cleared so that what follows holds only the entries made by end().
    session.journal.clear();
    model->startCapture(PostureContext::upright);
    model->end();
    EXPECT_EQ(motion.claims, 0);
    EXPECT_EQ(motion.openStreams(), 0u);
    EXPECT_FALSE(session.calibrating);
    EXPECT_EQ(session.journal, QStringList({QStringLiteral("notCalibrating"), QStringLiteral("updateState")}));
    // Twice the 2.5 s the fallback takes. The phase still reads capturing because end() drops the
    // fallback without touching the phase; the next begin() sets it back to idle.
    scheduler.advanceSeconds(5.0);
    EXPECT_EQ(model->phase(), Phase::capturing) << "the closed screen's fallback never fires";

    // Motion refused: no claim to release later.
    motion.startAllowed = false;
    motion.currentAvailability = MotionAvailability::unsupported;
    model->begin();
    EXPECT_FALSE(model->holdsMotion());
    model->end();
    // Still the one release from the first end(): a claim that was refused must not be given back,
    // or the count of claims would go wrong.
    EXPECT_EQ(motion.stopCalls, 1);
}

TEST_F(CalibrationViewModelTest, aReopenedScreenStartsIdle)
{
    // Closed mid-capture.
    model->begin();
    model->startCapture(PostureContext::upright);
    // Two samples at pitch 0.0, unlike the 0.1 captured next. Had they been kept, twenty samples
    // at 0.1 would average about 0.091.
    deliver({0.0, 0.0}, {level});
    model->end();
    model->begin();
    EXPECT_EQ(model->phase(), Phase::idle);
    captureStill(PostureContext::upright);
    EXPECT_EQ(model->phase(), Phase::success) << "the earlier two samples are gone";
    EXPECT_DOUBLE_EQ(settings().baselinePitch.value_or(0.0), 0.1);

    // Closed after both positions succeeded, then after a failure.
    captureStill(PostureContext::reclined, tilted(1.3));
    model->end();
    model->begin();
    EXPECT_EQ(model->phase(), Phase::idle);
    // Nine samples leave a failure message behind for the reopened screen to clear.
    capture(PostureContext::upright, std::vector<double>(9, 0.0), {level});
    model->end();
    model->begin();
    EXPECT_EQ(model->failureMessage(), std::nullopt);
}

TEST_F(CalibrationViewModelTest, detectedContextIsTheNearerStoredPositionWithinSixtyDegrees)
{
    const double pi = std::numbers::pi;
    // A position without a value has never been calibrated.
    struct Row {
        const char* name;
        std::optional<QList<double>> upright;
        std::optional<QList<double>> reclined;
        GravityVector live;
        PostureContext expected;
    };
    // In the tie both stored directions lie 0.4 from level, so reclined has to be strictly nearer
    // to win, as it is at 0.3. A distance of 1.0 is about 57 degrees and still counts, while pi /
    // 3 + 0.01 is just past 60. A list that does not hold three numbers cannot be a direction and
    // is passed over.
    const std::vector<Row> rows = {
        {"nothing stored", std::nullopt, std::nullopt, level, PostureContext::uncalibrated},
        {"a tie goes upright", stored(tilted(0.4)), stored(tilted(-0.4)), level, PostureContext::upright},
        {"reclined when strictly nearer", stored(tilted(0.4)), stored(tilted(-0.3)), level, PostureContext::reclined},
        {"only reclined, within 60 degrees", std::nullopt, stored(tilted(1.0)), level, PostureContext::reclined},
        {"beyond 60 degrees from both", stored(tilted(pi / 3 + 0.01)), stored(tilted(-(pi / 3 + 0.01))), level,
            PostureContext::uncalibrated},
        {"a list of two counts as absent", QList<double>{0.0, -1.0}, stored(tilted(0.5)), level,
            PostureContext::reclined},
    };
    model->begin();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings s;
        s.uprightGravity = row.upright;
        s.reclinedGravity = row.reclined;
        setSettings(s);
        // One sample is enough to give the model a live direction; detection needs no capture.
        deliver({0.0}, {row.live});
        EXPECT_EQ(model->detectedContext(), row.expected);
    }

    // A stored calibration is followed at once.
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    AppSettings s;
    s.uprightGravity = stored(level);
    setSettings(s);
    // No sample was delivered since the settings changed, so the model has to follow the store
    // itself and not wait for the next sample.
    EXPECT_EQ(model->detectedContext(), PostureContext::upright);
    EXPECT_EQ(changed.count(), 1);
    // So is one the head is not in: the screen shows which positions are calibrated.
    s.reclinedGravity = stored(tilted(1.4));
    // This direction lies 1.4, about 80 degrees, from the live one, so the detected position
    // cannot change; the change is signalled all the same.
    setSettings(s);
    EXPECT_EQ(model->detectedContext(), PostureContext::upright);
    EXPECT_TRUE(model->calibration().reclined.has_value());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(CalibrationViewModelTest, guidanceExplainsWhyMotionIsNotAvailable)
{
    struct Row {
        MotionAvailability availability;
        bool headphones;
        std::optional<QString> expected;
    };
    // A connected headset decides between asking the user to wear it and asking to connect one. A
    // denied permission has its own sentence even with the headset connected, since putting it on
    // would not help.
    const std::vector<Row> rows = {
        {MotionAvailability::available, false, std::nullopt},
        {MotionAvailability::noDevice, true, CalibrationViewModel::wornHeadsetGuidance},
        {MotionAvailability::unsupported, true, CalibrationViewModel::wornHeadsetGuidance},
        {MotionAvailability::noDevice, false, CalibrationViewModel::connectHeadsetGuidance},
        {MotionAvailability::unsupported, false, CalibrationViewModel::connectHeadsetGuidance},
        {MotionAvailability::permissionDenied, true, CalibrationViewModel::permissionGuidance},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(row.availability) << " " << row.headphones);
        // Both are set before begin(), so each row shows what a screen opened in that state says;
        // end() closes it for the next.
        motion.currentAvailability = row.availability;
        session.setConnected(row.headphones);
        model->begin();
        EXPECT_EQ(model->guidanceText(), row.expected);
        model->end();
    }
    // A head tracker or a recording is named by where it sends, and a source that cannot be used
    // says what is wrong with it, nothing more.
    const struct {
        const char* name;
        HeadMotionOrigin origin;
        MotionAvailability availability;
        // For a tracker the rows use this as whether it is already sending.
        bool headphones;
        QString expected;
    } origins[] = {
        {"a tracker sending", HeadMotionOrigin::tracker(5151), MotionAvailability::noDevice, true,
            QStringLiteral("Hold still. Head motion from the head tracker on 127.0.0.1:5151 comes through in a "
                           "moment.")},
        {"no tracker yet", HeadMotionOrigin::tracker(5151), MotionAvailability::noDevice, false,
            QStringLiteral("Start a head tracker that sends \u201CUDP over network\u201D poses to 127.0.0.1:5151, or "
                           "replay a recording with --motion-replay. Then settle into position to calibrate.")},
        {"the tracker's port busy", HeadMotionOrigin::tracker(5151), MotionAvailability::unsupported, false,
            QStringLiteral("Can't listen for a head tracker on 127.0.0.1:5151. Is another program using the port?")},
        {"a recording that can't be read", HeadMotionOrigin::recording(QStringLiteral("desk.txt")),
            MotionAvailability::unsupported, false, QStringLiteral("The recording desk.txt can't be read.")},
    };
    // The expected sentences are written out in full, so the address, port and file name are
    // checked where they are inserted.
    for (const auto& row : origins) {
        SCOPED_TRACE(row.name);
        motion.motionOrigin = row.origin;
        motion.currentAvailability = row.availability;
        session.setConnected(row.headphones);
        model->begin();
        EXPECT_EQ(model->guidanceText(), row.expected);
        model->end();
    }
    // Back to the default origin, or the sentences about the headset checked below would not be
    // given.
    motion.motionOrigin = {};
    EXPECT_EQ(CalibrationViewModel::wornHeadsetGuidance,
        QStringLiteral("Put your headset on and hold still. Head motion only streams while it's worn — and allow "
                       "Motion access if Stelvane asks."));
    EXPECT_EQ(CalibrationViewModel::permissionGuidance,
        QStringLiteral(
            "Motion access is off. Enable it in System Settings ▸ Privacy & Security ▸ Motion & Fitness, then return "
            "here."));

    // The headset's arrival changes the sentence while the screen is open.
    motion.currentAvailability = MotionAvailability::noDevice;
    session.setConnected(false);
    model->begin();
    // Created after begin(), so it counts only what the headset's arrival sets off.
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    session.setConnected(true);
    EXPECT_EQ(model->guidanceText(), CalibrationViewModel::wornHeadsetGuidance);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CalibrationViewModelTest, refreshAvailabilityTakesTheSourcesStateAndClaimsWhatBeginCouldNot)
{
    motion.currentAvailability = MotionAvailability::permissionDenied;
    motion.startAllowed = false;
    model->begin();
    EXPECT_FALSE(model->holdsMotion());
    ASSERT_EQ(model->guidanceText(), CalibrationViewModel::permissionGuidance);

    // Access granted meanwhile.
    motion.currentAvailability = MotionAvailability::available;
    motion.startAllowed = true;
    // begin() has refreshed the source already, so the count is compared with this value and not
    // with a fixed number.
    const int refreshes = motion.refreshCalls;
    // Does two things on an open screen: it takes over the source's present availability and, as
    // no claim is held yet, tries for one again.
    model->refreshAvailability();
    EXPECT_EQ(motion.refreshCalls, refreshes + 1);
    EXPECT_EQ(model->availability(), MotionAvailability::available);
    EXPECT_EQ(model->guidanceText(), std::nullopt);
    EXPECT_TRUE(model->holdsMotion());
    model->refreshAvailability();
    EXPECT_EQ(motion.claims, 1) << "one claim however often";
    model->end();
    EXPECT_EQ(motion.claims, 0);

    // A closed screen only reads.
    model->refreshAvailability();
    // The source would still allow a claim here, so only the closed screen holds it back.
    EXPECT_EQ(motion.claims, 0);
}

TEST_F(CalibrationViewModelTest, aSourceThatBecomesUsableWhileOpenIsClaimedWithoutAnotherTry)
{
    // A tracker's port held by another program: "Try Again" has the source try at once, and
    // its answer comes later, as a change of availability.
    motion.motionOrigin = HeadMotionOrigin::tracker(5151);
    motion.currentAvailability = MotionAvailability::unsupported;
    motion.startAllowed = false;
    model->begin();
    // The source still refuses, so this try ends without a claim, and the sentence about the busy
    // port stays.
    model->refreshAvailability();
    EXPECT_FALSE(model->holdsMotion());
    EXPECT_EQ(model->guidanceText(),
        QStringLiteral("Can't listen for a head tracker on 127.0.0.1:5151. Is another program using the port?"));

    // The port is open now but nothing sends yet. That is enough to claim the source, although
    // there is no motion to capture.
    motion.currentAvailability = MotionAvailability::noDevice;
    motion.startAllowed = true;
    // Changing the fake's fields tells nobody, so the signal is sent by hand. The model has to
    // make the claim in answer to it, with no call from the screen.
    Q_EMIT motion.availabilityChanged();
    EXPECT_TRUE(model->holdsMotion());
    EXPECT_EQ(model->availability(), MotionAvailability::noDevice);
    EXPECT_TRUE(model->guidanceText()->startsWith(QStringLiteral("Start a head tracker")));
    model->end();

    // Closed, the screen neither claims nor follows.
    Q_EMIT motion.availabilityChanged();
    // The source would grant a claim, so a count of zero shows that the closed model left the
    // signal unanswered.
    EXPECT_EQ(motion.claims, 0);
}

TEST_F(CalibrationViewModelTest, aFailedCaptureNamesWhereMotionComesFrom)
{
    motion.motionOrigin = HeadMotionOrigin::tracker(5151);
    // Nine samples again, one short, so the failure is about too little motion; only its wording
    // depends on the origin.
    capture(PostureContext::upright, std::vector<double>(9, 0.0), {level});
    EXPECT_EQ(model->failureMessage(),
        QStringLiteral("Not enough head motion came through from the head tracker on 127.0.0.1:5151. Try again."));

    // The samples are many and still, so the missing gravity is the only reason left for this
    // failure.
    captureStill(PostureContext::reclined, noGravity);
    EXPECT_EQ(model->failureMessage(),
        QStringLiteral("Lying-down calibration needs full head tracking, which the head tracker on 127.0.0.1:5151 "
                       "doesn't send."));
    model->end();
}

TEST_F(CalibrationViewModelTest, aBurstOfSamplesGivesOneChangePerTurn)
{
    model->begin();
    // Created after begin(), so the signals of opening the screen are not counted.
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    // All hundred samples are sent before any event is delivered, so the model sees them in one
    // turn and signals once, with the last pitch, 0.099, as the live value.
    for (int i = 0; i < 100; ++i) {
        motion.fanout->yield(
            PitchSample{.pitch = 0.001 * i, .gravityZ = -1.0, .timestamp = 0.01 * static_cast<double>(i)});
    }
    runQueued();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->currentPitch(), 0.001 * 99);
    // The pitch and gravity equal the last ones and only the timestamp is newer, which is not a
    // change the screen could show.
    deliver({0.001 * 99}, {level});
    EXPECT_EQ(changed.count(), 1) << "an unchanged sample changes nothing";

    // The model may go with changes still queued.
    deliver({0.2}, {level});
    motion.fanout->yield(PitchSample{.pitch = 0.3, .gravityZ = -1.0});
    // The sample sent just before is still queued when the model is destroyed. Delivering the
    // queue afterwards must not reach the model that is gone.
    model.reset();
    runQueued();
}

} // namespace
} // namespace stelvane
