/*
 * Takes calibration through the real scenes: the menu command opens the window, a headset speaks,
 * the sitting posture is captured and the Done button closes the window again. The view's shown
 * state moves from unavailable to calibrating to success as readings are pushed. Calibration and
 * the motion feed last as long as the window, and the result stays in the container's settings
 * store.
 */
#include "app/screen_models/CalibrationViewModel.h"
#include "app/screens/calibration/CalibratingState.h"
#include "app/screens/calibration/CalibrationUnavailableState.h"
#include "app/screens/calibration/CalibrationView.h"
#include "app/services/MotionProviding.h"
#include "app/shell/AppScenes.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/SceneHost.h"
#include "app/shell/SceneWindow.h"
#include "app/ui_kit/PrimaryButton.h"
#include "tests/shell/ContainerFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

class CalibrationSceneTest : public test::ContainerFixture {
protected:
    // Readings 0.1 s apart with the head `down` radians below level.
    void push(int count, double down)
    {
        for (int i = 0; i < count; ++i) {
            platform.headMotion->push({test::reading(-down, sampleClock)});
            sampleClock += 0.1;
            test::settle();
        }
        // Delivers what the readings left posted, so that the view's state is current when the
        // test reads it right after a push.
        QCoreApplication::sendPostedEvents();
    }

    // Built as the fixture is constructed, so a test body is too late to change anything the build
    // reads.
    std::unique_ptr<AppContainer> container = build();
};

TEST_F(CalibrationSceneTest, TheCommandOpensTheScreenWhoseSittingCaptureIsStored)
{
    AppScenes scenes(*container, {});
    scenes.appear();
    scenes.commands().calibrate()->trigger();
    auto* window = qobject_cast<SceneWindow*>(scenes.host().window(WindowID::calibration));
    ASSERT_TRUE(window);
    auto* view = qobject_cast<CalibrationView*>(window->slot().screen());
    ASSERT_TRUE(view);
    const QPointer<SceneWindow> alive(window);
    EXPECT_TRUE(container->session().isCalibrating());
    EXPECT_TRUE(container->motion().isRunning());

    // No headset has spoken yet; this desktop has no privacy page for motion.
    EXPECT_EQ(view->shownState(), CalibrationScreenState::unavailable);
    // isVisibleTo() asks whether the button would show if the view did, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_FALSE(view->unavailableState().privacySettingsButton().isVisibleTo(view));

    // The model learns of the headset with the first sample after it connected.
    platform.headMotion->connectHeadset();
    test::settle();
    push(1, 0.2);
    // Asserted and not just expected, because the next step clicks a button of the calibrating
    // state. One reading is enough to get there from unavailable.
    ASSERT_EQ(view->shownState(), CalibrationScreenState::calibrating);
    view->calibratingState().sittingButton().click();
    // The readings run from 0.1 s to 1.1 s after the first one, one second from end to end, which
    // completes the capture.
    push(11, 0.2);
    EXPECT_EQ(view->shownState(), CalibrationScreenState::success);
    EXPECT_NEAR(container->settingsStore().settings().baselinePitch.value_or(0.0), 0.2, 1e-9);
    EXPECT_TRUE(container->settingsStore().settings().uprightGravity.has_value());

    // Done is what closes the window here; the test doesn't call close() itself. The window is
    // deleted later, so the pending deletion is delivered by hand before `alive` is read.
    view->doneButton().click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(container->session().isCalibrating());
    EXPECT_FALSE(container->motion().isRunning());
}

} // namespace
} // namespace stelvane
