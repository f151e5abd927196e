/*
 * Follows the calibration placeholder from its label texts to a stored sitting posture. The widget
 * sits in a SceneWindow over the container's calibration model: presenting the window starts
 * calibration and the motion feed, pushed readings drive labels and buttons, and closing the
 * window ends both. start() is not called on the container, so showing the screen is enough to
 * bring the motion source up.
 */
#include "app/shell/CalibrationPlaceholder.h"

#include "app/screen_models/CalibrationViewModel.h"
#include "app/services/MotionProviding.h"
#include "app/shell/SceneWindow.h"
#include "tests/shell/ContainerFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <limits>

namespace stelvane {
namespace {

TEST(CalibrationPlaceholderTexts, PitchInWholeDegreesLookingDownPositive)
{
    EXPECT_EQ(CalibrationPlaceholder::pitchText(std::nullopt), QStringLiteral("Head pitch: \u2014"));
    // 0.2 rad is 11.46 degrees, shown as 11. A missing pitch and an infinite one both give the
    // dash, so a reading that isn't finite is not turned into a number.
    EXPECT_EQ(CalibrationPlaceholder::pitchText(0.2), QStringLiteral("Head pitch: 11\u00B0"));
    EXPECT_EQ(CalibrationPlaceholder::pitchText(-0.2), QStringLiteral("Head pitch: -11\u00B0"));
    EXPECT_EQ(CalibrationPlaceholder::pitchText(std::numeric_limits<double>::infinity()),
        QStringLiteral("Head pitch: \u2014"));
}

class CalibrationPlaceholderTest : public test::ContainerFixture {
protected:
    // Readings 0.1 s apart with the head `down` radians below level.
    void push(int count, double down)
    {
        for (int i = 0; i < count; ++i) {
            // The feed counts pitch positive with the head up, hence the minus. Settling after
            // each reading lets it be handled before the next one arrives. The times come from
            // `sampleClock`; the scheduler stands still.
            platform.headMotion->push({test::reading(-down, sampleClock)});
            sampleClock += 0.1;
            test::settle();
        }
    }
    bool shows(const QWidget& widget, const QString& text) const
    {
        const QList<QLabel*> labels = widget.findChildren<QLabel*>();
        return std::ranges::any_of(labels, [&](const QLabel* label) { return label->text() == text; });
    }

    std::unique_ptr<AppContainer> container = build();
};

TEST_F(CalibrationPlaceholderTest, WhileShownItFollowsTheHeadAndASittingCaptureIsStored)
{
    auto* window = new SceneWindow({.title = QStringLiteral("Calibrate Posture")}, QString());
    auto* placeholder = new CalibrationPlaceholder(container->calibration());
    window->slot().setScreen(placeholder);
    window->present();
    const QPointer<SceneWindow> alive(window);
    EXPECT_TRUE(container->session().isCalibrating());
    EXPECT_TRUE(container->motion().isRunning());
    EXPECT_FALSE(placeholder->sittingButton().isEnabled()) << "no headset has spoken yet";

    // The model learns of the headset with the first sample after it connected.
    platform.headMotion->connectHeadset();
    test::settle();
    push(1, 0.2);
    EXPECT_TRUE(shows(*placeholder, QStringLiteral("Head pitch: 11\u00B0")));
    ASSERT_TRUE(placeholder->sittingButton().isEnabled());
    placeholder->sittingButton().click();
    EXPECT_FALSE(placeholder->lyingButton().isEnabled()) << "capturing";
    // Eleven readings 0.1 s apart span one second of the samples' clock, and the capture has
    // succeeded by the last.
    push(11, 0.2);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(container->calibration().phase(), CalibrationViewModel::Phase::success);
    // The feed's -0.2 is stored as +0.2, looking down positive. If nothing was stored, the
    // fallback of 0.0 fails the check.
    EXPECT_NEAR(container->settingsStore().settings().baselinePitch.value_or(0.0), 0.2, 1e-9);
    EXPECT_TRUE(container->settingsStore().settings().uprightGravity.has_value());
    EXPECT_TRUE(shows(*placeholder, QStringLiteral("Position: sitting")));

    window->close();
    // No event loop is running, and outside one a plain sendPostedEvents() leaves deferred
    // deletions waiting. They have to be asked for by type before `alive` can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(container->session().isCalibrating());
    EXPECT_FALSE(container->motion().isRunning());
}

} // namespace
} // namespace stelvane
