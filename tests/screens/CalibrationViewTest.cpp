/*
 * Drives the calibration view in a real window, from the first sample to the stored position, with
 * motion and settings supplied by the test world. A test opens the view, clicks its buttons and
 * delivers samples; the model changes phase and the view follows by showing the unavailable,
 * calibrating or success state. Checks read the widgets as a user or a screen reader would meet
 * them, and the world for what was stored or claimed. Showing the window begins a calibration and
 * hiding or destroying it ends one, so the order of these steps matters.
 */
#include "app/screens/calibration/CalibratingState.h"
#include "app/screens/calibration/CalibrationSuccessState.h"
#include "app/screens/calibration/CalibrationSymbolView.h"
#include "app/screens/calibration/CalibrationUnavailableState.h"
#include "app/screens/calibration/SymbolTextLabel.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/TextButton.h"
#include "tests/screens/CalibrationWorld.h"

#include <QAccessible>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace stelvane {
namespace {

using Phase = CalibrationViewModel::Phase;
using ScreenState = CalibrationScreenState;
using test::CalibrationWorld;

// Holds the world and the window for one test. Nothing is shown until open() is called, so a test
// can first set the motion source or store a position that the view should find on opening.
class CalibrationViewTest : public ::testing::Test {
protected:
    // The view alone in a shown window; Done closes the window unless told otherwise.
    void open(CalibrationView::Actions actions = {})
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the view gets the window's whole size, which the check at the ideal size
        // relies on.
        layout->setContentsMargins(0, 0, 0, 0);
        // Filled in before the actions are moved into the view. The raw pointer is enough, as the
        // view holding the action is a child of that window.
        if (!actions.dismiss) {
            actions.dismiss = [w = window.get()] { w->close(); };
        }
        view = new CalibrationView(world.kit, world.model, std::move(actions));
        // Adding the view to the layout makes it a child of the window, which deletes it from then
        // on.
        layout->addWidget(view);
        window->show();
    }

    CalibratingState& calibrating() const { return view->calibratingState(); }
    CalibrationSuccessState& success() const { return view->successState(); }
    template <typename Widget>
    Widget& part(const char* name) const
    {
        // Searches by object name and widget class together, so renaming an object in the view or
        // changing its class breaks the lookup.
        auto* widget = view->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return *widget;
    }
    QString angle() const { return part<KitTextBlock>("angleValue").text(); }
    // "Upright", "Lying down", or empty while the label is hidden.
    QString position() const
    {
        // isHidden() tells whether the label itself was hidden; isVisible() would also depend on
        // the window and the parents being shown.
        const auto& label = part<SymbolTextLabel>("positionLabel");
        return label.isHidden() ? QString() : label.text();
    }
    QString text(const char* name) const { return part<KitTextBlock>(name).text(); }
    bool rowDone(const char* name) const
    {
        // Asks the accessible value, so a row counts as done only if a screen reader would be told
        // so. A row without an accessible interface counts as not done.
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&part<QWidget>(name));
        return row && row->text(QAccessible::Value) == QStringLiteral("Calibrated");
    }
    int journalCount(const char* entry) const { return world.session.journal.count(QString::fromLatin1(entry)); }
    void storeSitting()
    {
        // Stores the gravity and the pitch together, as for a full sitting calibration; the
        // gravity is what a head position is matched against.
        world.store([](AppSettings& settings) {
            settings.uprightGravity = QList<double>{0.0, 0.0, -1.0};
            settings.baselinePitch = 0.3;
        });
    }

    // Declared before the window so that it is destroyed after it: the view is built on the
    // world's kit and model and ends its calibration while being destroyed.
    CalibrationWorld world;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout; it dangles once the window is reset.
    CalibrationView* view = nullptr;
};

TEST_F(CalibrationViewTest, MotionAccessDeniedIsExplainedAndTryAgainFollowsTheSource)
{
    // Only a faked source reaches this: the desktop's feed never refuses access.
    world.motion.currentAvailability = MotionAvailability::permissionDenied;
    // Set before opening, since the view looks for motion as soon as it is shown.
    world.motion.startAllowed = false;
    int opened = 0;
    // Only the privacy action is given, so open() still adds the one that closes the window.
    open({.openMotionPrivacySettings = [&] { ++opened; }});
    EXPECT_EQ(view->shownState(), ScreenState::unavailable);
    EXPECT_EQ(text("unavailableMessage"), CalibrationViewModel::permissionGuidance);
    PrimaryButton& privacy = view->unavailableState().privacySettingsButton();
    ASSERT_TRUE(privacy.isVisibleTo(view));
    privacy.click();
    EXPECT_EQ(opened, 1);

    // Access was granted meanwhile: the model takes the new state and claims motion at last.
    world.motion.currentAvailability = MotionAvailability::available;
    world.motion.startAllowed = true;
    // Opening may have refreshed the source already, so the retry is measured against the count at
    // this point.
    const int refreshes = world.motion.refreshCalls;
    view->unavailableState().tryAgainButton().click();
    EXPECT_EQ(world.motion.refreshCalls, refreshes + 1);
    EXPECT_EQ(view->shownState(), ScreenState::calibrating);
    // One claim in all: the attempt while access was denied left none behind.
    EXPECT_EQ(world.motion.claims, 1);
    EXPECT_TRUE(calibrating().sittingButton().isEnabled());
}

TEST_F(CalibrationViewTest, WithoutAPrivacyPageOnlyTheRetryIsOfferedInTheMiddle)
{
    // This desktop's composition root has no page to open.
    world.motion.currentAvailability = MotionAvailability::noDevice;
    open();
    ASSERT_EQ(view->shownState(), ScreenState::unavailable);
    const CalibrationUnavailableState& state = view->unavailableState();
    // No action was passed to open(), so there is nothing for the button to do. Visibility is
    // asked relative to the view, which leaves the window's own state out of it.
    EXPECT_FALSE(state.privacySettingsButton().isVisibleTo(view));
    const PrimaryButton& retry = state.tryAgainButton();
    ASSERT_TRUE(retry.isVisibleTo(view));
    // The button may sit inside nested containers, so its corner is mapped to the state before the
    // centres are compared. One pixel of slack covers the integer centres of odd and even widths.
    const QRect onState(retry.mapTo(&state, QPoint(0, 0)), retry.size());
    EXPECT_LE(std::abs(onState.center().x() - state.rect().center().x()), 1);
}

TEST_F(CalibrationViewTest, WithoutASampleTheReadoutIsADashAndNoPositionIsKnown)
{
    // A position is stored here, so the missing one below comes from the lack of samples and not
    // from an empty calibration.
    storeSitting();
    open();
    EXPECT_EQ(view->shownState(), ScreenState::calibrating);
    EXPECT_EQ(angle(), QStringLiteral("\u2014"));
    EXPECT_EQ(calibrating().symbol().symbol(), QStringLiteral("questionmark.circle"));
    EXPECT_EQ(position(), QString());
}

TEST_F(CalibrationViewTest, TheReadoutIsTheRawPitchAndTheStoredPositionTheHeadIsIn)
{
    storeSitting();
    open();
    const struct {
        double pitch;
        GravityVector gravity;
        const char* angle;
        const char* position;
        const char* symbol;
    } rows[] = {
        // The stored baseline of 0.3 rad changes nothing: the angle is the head's own.
        {-0.2, CalibrationWorld::sitting, "-11\u00B0", "Upright", "figure.seated.side"},
        {0.1, CalibrationWorld::sitting, "+6\u00B0", "Upright", "figure.seated.side"},
        // Lying back is 80 degrees from the only stored position: none applies.
        {0.0, CalibrationWorld::lying, "+0\u00B0", "", "questionmark.circle"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        // -0.2 rad is -11.46 degrees and reads as -11; 0.1 rad is 5.73 and reads as +6. Were the
        // baseline subtracted, the first row would read -29. Zero carries a plus sign.
        world.deliver(1, row.pitch, row.gravity);
        // The expected texts hold a degree sign, which fromLatin1() would turn into two
        // characters.
        EXPECT_EQ(angle(), QString::fromUtf8(row.angle));
        EXPECT_EQ(position(), QString::fromUtf8(row.position));
        EXPECT_EQ(calibrating().symbol().symbol(), QString::fromUtf8(row.symbol));
    }
}

TEST_F(CalibrationViewTest, ACaptureHoldsBothButtonsAndCancelAbandonsIt)
{
    open();
    world.deliver(1, 0.0);
    // There is nothing to cancel yet: samples alone move the readout but start no capture.
    EXPECT_TRUE(view->cancelButton().isHidden());
    calibrating().sittingButton().click();

    // Only the button of the position being captured changes its text and symbol; the other keeps
    // its title and is merely disabled, so a second capture cannot start over the first.
    EXPECT_EQ(calibrating().sittingButton().content().title, QStringLiteral("Hold still\u2026"));
    EXPECT_EQ(calibrating().sittingButton().content().symbol, QStringLiteral("hourglass"));
    EXPECT_EQ(calibrating().sittingButton().tint(), Color::accentTeal);
    EXPECT_EQ(calibrating().lyingButton().content().title, QStringLiteral("Calibrate Lying Down"));
    EXPECT_FALSE(calibrating().sittingButton().isEnabled());
    EXPECT_FALSE(calibrating().lyingButton().isEnabled());
    EXPECT_FALSE(view->cancelButton().isHidden());
    EXPECT_TRUE(calibrating().symbol().isPulsing());

    view->cancelButton().click();
    // Cancelling goes straight back to idle, and everything the capture changed has to return with
    // it: titles, buttons and pulse.
    EXPECT_EQ(world.model.phase(), Phase::idle);
    EXPECT_TRUE(view->cancelButton().isHidden());
    EXPECT_FALSE(calibrating().symbol().isPulsing());
    EXPECT_EQ(calibrating().sittingButton().content().title, QStringLiteral("Calibrate Sitting"));
    EXPECT_TRUE(calibrating().sittingButton().isEnabled());
    EXPECT_TRUE(calibrating().lyingButton().isEnabled());
}

TEST_F(CalibrationViewTest, ARejectedCaptureShowsItsMessageAndLeavesBothButtonsForARetry)
{
    open();
    EXPECT_TRUE(part<SymbolTextLabel>("failureMessage").isHidden());
    calibrating().sittingButton().click();
    // The head jumps by 0.2 rad, about 11 degrees, partway through the capture, which is too much
    // movement for a neutral position.
    world.deliver(8, 0.0);
    world.deliver(9, 0.2);
    // A rejected capture ends in the idle phase, not in one of its own; the message is all that
    // tells it from a cancelled one.
    ASSERT_EQ(world.model.phase(), Phase::idle);
    const auto& failure = part<SymbolTextLabel>("failureMessage");
    EXPECT_FALSE(failure.isHidden());
    EXPECT_EQ(failure.text(), CalibrationViewModel::movedMessage);
    EXPECT_EQ(view->shownState(), ScreenState::calibrating);
    EXPECT_TRUE(calibrating().sittingButton().isEnabled());
    EXPECT_TRUE(calibrating().lyingButton().isEnabled());

    // At its first size the window shows it all: the gaps give way before the state scrolls.
    window->resize(CalibrationView::idealSize);
    // A resize only posts the new layout request for nested widgets, so it is delivered here
    // before any height is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Content no taller than the viewport means there is nothing to scroll, with the failure
    // message taking up its room.
    EXPECT_LE(scroll->widget()->height(), scroll->viewport()->height());

    // It stays until the next capture starts.
    calibrating().lyingButton().click();
    EXPECT_TRUE(failure.isHidden());
}

TEST_F(CalibrationViewTest, LyingDownAfterSittingCompletesBothPositions)
{
    open();
    calibrating().sittingButton().click();
    // A full window of steady samples completes the capture, and the view moves on to success
    // without a further click.
    world.deliver(CalibrationWorld::windowSamples, 0.05, CalibrationWorld::sitting);
    ASSERT_EQ(view->shownState(), ScreenState::success);
    EXPECT_EQ(text("successTitle"), QStringLiteral("Upright calibrated"));
    EXPECT_EQ(
        text("successMessage"), QStringLiteral("Nice. Calibrate your other resting position too for full coverage."));
    EXPECT_TRUE(rowDone("sittingRow"));
    EXPECT_FALSE(rowDone("lyingDownRow"));
    // Offered because the lying position is still missing; it is hidden further down, once both
    // are stored.
    ASSERT_FALSE(success().otherPositionButton().isHidden());

    success().otherPositionButton().click();
    EXPECT_EQ(view->shownState(), ScreenState::calibrating);
    // The button leads back to the choice without starting a capture: the titles are the resting
    // ones, with a tick and green for the position already stored.
    EXPECT_EQ(calibrating().sittingButton().content().title, QStringLiteral("Calibrate Sitting  \u2713"));
    EXPECT_EQ(calibrating().sittingButton().tint(), Color::goodGreen);
    EXPECT_EQ(calibrating().lyingButton().content().title, QStringLiteral("Calibrate Lying Down"));
    EXPECT_EQ(calibrating().lyingButton().tint(), Color::accentTeal);

    calibrating().lyingButton().click();
    world.deliver(CalibrationWorld::windowSamples, 0.05, CalibrationWorld::lying);
    ASSERT_EQ(view->shownState(), ScreenState::success);
    EXPECT_EQ(text("successTitle"), QStringLiteral("Lying down calibrated"));
    EXPECT_EQ(
        text("successMessage"), QStringLiteral("Stelvane knows your neutral whether you're sitting or lying down."));
    EXPECT_TRUE(rowDone("sittingRow"));
    EXPECT_TRUE(rowDone("lyingDownRow"));
    EXPECT_TRUE(success().otherPositionButton().isHidden());
    // Both are read at the end to show that the second capture added its gravity and left the
    // first in place.
    EXPECT_TRUE(world.settingsStore.settings().uprightGravity.has_value());
    EXPECT_TRUE(world.settingsStore.settings().reclinedGravity.has_value());
}

TEST_F(CalibrationViewTest, ASittingCalibrationOfThePitchAloneIsNotDone)
{
    open();
    calibrating().sittingButton().click();
    // A feed without full head tracking: zero gravity, the pitch only.
    world.deliver(CalibrationWorld::windowSamples, 0.05, GravityVector{});
    ASSERT_EQ(view->shownState(), ScreenState::success);
    EXPECT_TRUE(world.settingsStore.settings().baselinePitch.has_value());
    // The calibration succeeded and stored a pitch, yet without a gravity there is no position to
    // recognise later. The row and the button therefore go by the gravity, not by the baseline.
    EXPECT_FALSE(rowDone("sittingRow"));
    success().otherPositionButton().click();
    EXPECT_EQ(calibrating().sittingButton().content().title, QStringLiteral("Calibrate Sitting"));
}

TEST_F(CalibrationViewTest, ReturnClosesTheWindowMidCaptureAndEachShowingBeginsAndEndsOnce)
{
    open();
    EXPECT_EQ(journalCount("calibrating"), 1);
    EXPECT_EQ(world.motion.claims, 1);
    world.deliver(1, 0.0);
    calibrating().sittingButton().click();
    ASSERT_EQ(world.model.phase(), Phase::capturing);

    // The key is sent to the Done button itself, so the check doesn't depend on which widget has
    // the focus. Closing follows from the default action set in open().
    QTest::keyClick(&view->doneButton(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(journalCount("notCalibrating"), 1);
    EXPECT_EQ(world.motion.claims, 0);
    // Enough samples to complete a capture, delivered after the close: if it were still running,
    // it would be stored now.
    world.deliver(CalibrationWorld::windowSamples, 0.0);
    EXPECT_FALSE(world.settingsStore.settings().uprightGravity.has_value()) << "the capture ended unstored";

    // Shown again: a fresh start; then the window goes with the application.
    window->show();
    // The same view is shown a second time, so the count rises to two and the abandoned capture
    // must not come back with it.
    EXPECT_EQ(journalCount("calibrating"), 2);
    EXPECT_EQ(world.model.phase(), Phase::idle);
    // Destroyed while still visible, without a close first; this path too has to report the end
    // and release the claim, once. The view pointer must not be used after this.
    window.reset();
    EXPECT_EQ(journalCount("notCalibrating"), 2);
    EXPECT_EQ(world.motion.claims, 0);
}

TEST_F(CalibrationViewTest, SymbolEffectsRunOnlyWhileMotionIsAllowed)
{
    storeSitting();
    open();
    CalibrationSymbolView& symbol = calibrating().symbol();
    world.deliver(1, 0.0);
    EXPECT_TRUE(symbol.isAnimating()) << "the new position replaces the question mark";
    // Ends the symbol change, so that the next check can only be met by the pulse.
    symbol.finishEffects();
    calibrating().sittingButton().click();
    EXPECT_TRUE(symbol.isAnimating()) << "the pulse while capturing";
    world.deliver(CalibrationWorld::windowSamples, 0.0);
    ASSERT_EQ(view->shownState(), ScreenState::success);
    EXPECT_TRUE(success().symbol().isAnimating()) << "the bounce";
    success().otherPositionButton().click();

    world.kit.reduceMotion().setOn(true);
    // The bounce began while motion was allowed, so it is ended by hand; otherwise the last check
    // could see the old one.
    success().symbol().finishEffects();
    // Lying matches no stored position, so the symbol changes back to the question mark, this time
    // without an effect.
    world.deliver(1, 0.0, CalibrationWorld::lying);
    EXPECT_EQ(symbol.symbol(), QStringLiteral("questionmark.circle"));
    EXPECT_FALSE(symbol.isAnimating());
    world.deliver(1, 0.0);
    calibrating().sittingButton().click();
    // The symbol keeps its pulsing state although nothing moves, so the two queries differ while
    // motion is reduced.
    EXPECT_TRUE(symbol.isPulsing());
    EXPECT_FALSE(symbol.isAnimating());
    world.deliver(CalibrationWorld::windowSamples, 0.0);
    ASSERT_EQ(view->shownState(), ScreenState::success);
    EXPECT_FALSE(success().symbol().isAnimating());
}

TEST_F(CalibrationViewTest, TheCheckBouncesOnArrivalAndWheneverTheCaptureTargetChanges)
{
    open();
    calibrating().sittingButton().click();
    world.deliver(CalibrationWorld::windowSamples, 0.05, CalibrationWorld::sitting);
    ASSERT_EQ(view->shownState(), ScreenState::success);
    CalibrationSymbolView& check = success().symbol();
    EXPECT_TRUE(check.isAnimating()) << "the arrival";
    // The bounce of the arrival has to be over before the next one can be told from it.
    check.finishEffects();

    // A lying-down capture that reaches the view only once it is stored: the state stays, the
    // position it names changes.
    {
        // Holds back the model's signals, so the view sees neither the start nor the samples.
        // Without this it would leave the success state and return, and the bounce would be that
        // of an ordinary arrival.
        const QSignalBlocker quiet(world.model);
        world.model.startCapture(PostureContext::reclined);
        world.deliver(CalibrationWorld::windowSamples, 0.05, CalibrationWorld::lying);
    }
    // Makes sure the capture finished while the signals were blocked; otherwise the emission below
    // would show a different state.
    ASSERT_EQ(world.model.phase(), Phase::success);
    // Sent by hand once the blocker is gone. It is the first news the view gets, with success as
    // before but a new target.
    Q_EMIT world.model.changed();
    ASSERT_EQ(view->shownState(), ScreenState::success);
    EXPECT_EQ(text("successTitle"), QStringLiteral("Lying down calibrated"));
    EXPECT_TRUE(check.isAnimating()) << "the new target";
    check.finishEffects();

    // Nothing differs from the last emission, so a view that bounced on each changed() would fail
    // here.
    Q_EMIT world.model.changed();
    EXPECT_FALSE(check.isAnimating()) << "the same target";
}

} // namespace
} // namespace stelvane
