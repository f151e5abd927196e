/*
 * Builds the gallery sheets for the calibration window, from a missing headset to a finished
 * capture. Each entry holds closures rather than a live widget. Painting one creates a new
 * CalibrationWorld, prepares it, shows a view on its model, drives that view with samples and
 * clicks, and draws the result. Since each painting starts from its own world, sheets share no
 * state and can be rendered in any order or repeatedly.
 */
#include "app/screens/calibration/CalibratingState.h"
#include "app/screens/calibration/CalibrationSuccessState.h"
#include "app/screens/calibration/CalibrationView.h"
#include "app/ui_kit/PrimaryButton.h"
#include "tests/screens/CalibrationWorld.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <functional>

namespace stelvane {

namespace {

using test::CalibrationWorld;

void storeSitting(CalibrationWorld& world)
{
    world.store([](AppSettings& settings) {
        settings.uprightGravity = QList<double>{0.0, 0.0, -1.0};
        settings.baselinePitch = 0.05;
    });
}

// Adds the reclined gravity in a second update, which leaves the sitting values from storeSitting
// to that first call.
void storeBoth(CalibrationWorld& world)
{
    storeSitting(world);
    world.store([](AppSettings& settings) {
        const GravityVector lying = CalibrationWorld::lying;
        settings.reclinedGravity = QList<double>{lying.x, lying.y, lying.z};
    });
}

// The calibration window's content in one state: `prepare` sets the world up before the view
// appears, `act` drives the shown view there.
GalleryEntry calibrationSheet(const QString& state, std::function<void(CalibrationWorld&)> prepare,
    std::function<void(CalibrationWorld&, CalibrationView&)> act = {}, QSize size = CalibrationView::idealSize)
{
    return GalleryEntry{
        .component = QStringLiteral("calibration"),
        .state = state,
        .size = size,
        .paint =
            [prepare, act, size](QPainter& painter, const GalleryScene& scene) {
                // The world is declared before the view so that it is destroyed after it; the view
                // is built on the world's model.
                CalibrationWorld world;
                // Both callbacks may be empty, and calling an empty std::function throws, hence
                // the test here and before act.
                if (prepare) {
                    prepare(world);
                }
                CalibrationView view(scene.kit, world.model, {});
                view.setPalette(scene.palette);
                // Has to be set before show(): the view then goes through showing and layout
                // without a window appearing on the screen.
                view.setAttribute(Qt::WA_DontShowOnScreen);
                view.resize(size);
                view.show();
                if (act) {
                    act(world, view);
                }
                gallery::drawWidget(painter, scene, view, QRect(QPoint(0, 0), size));
            },
    };
}

// Delivers one sample at pitch 0.05 before the click, so that the capture is started on a view
// that already has a reading. The capture is left running; the callers decide how it ends.
void captureSitting(CalibrationWorld& world, CalibrationView& view)
{
    world.deliver(1, 0.05);
    view.calibratingState().sittingButton().click();
}

// Starts a capture and then feeds it 8 samples at pitch 0.0 and 9 at 0.2. The jump partway makes
// the readings disagree, where the success sheets hold one pitch for the whole window.
void failCapture(CalibrationWorld& world, CalibrationView& view)
{
    captureSitting(world, view);
    world.deliver(8, 0.0);
    world.deliver(9, 0.2);
}

} // namespace

void addCalibrationEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(calibrationSheet(QStringLiteral("unavailable-no-headset"),
        [](CalibrationWorld& world) { world.motion.currentAvailability = MotionAvailability::noDevice; }));
    // Here and in the motion access sheet the world also refuses to start motion updates, in
    // addition to reporting a reason. Both are set in prepare, so the view meets them when it is
    // built.
    entries.push_back(calibrationSheet(QStringLiteral("unavailable-port-busy"), [](CalibrationWorld& world) {
        world.motion.currentAvailability = MotionAvailability::unsupported;
        world.motion.startAllowed = false;
    }));
    entries.push_back(calibrationSheet(QStringLiteral("unavailable-motion-access"), [](CalibrationWorld& world) {
        world.motion.currentAvailability = MotionAvailability::permissionDenied;
        world.motion.startAllowed = false;
    }));
    // With no act, no sample is delivered, and the view stays as it first appears.
    entries.push_back(calibrationSheet(QStringLiteral("calibrating-no-sample"), storeSitting));
    entries.push_back(calibrationSheet(QStringLiteral("calibrating-sitting"), storeSitting,
        [](CalibrationWorld& world, CalibrationView&) { world.deliver(1, 0.1); }));
    // Both postures are stored, and the one sample carries the lying gravity, so the sheet shows
    // the reclined case rather than the sitting one.
    entries.push_back(calibrationSheet(QStringLiteral("calibrating-lying-down"), storeBoth,
        [](CalibrationWorld& world, CalibrationView&) { world.deliver(1, -0.12, CalibrationWorld::lying); }));
    entries.push_back(calibrationSheet(QStringLiteral("capturing-sitting"), {}, captureSitting));
    entries.push_back(calibrationSheet(QStringLiteral("failure"), {}, failCapture));
    // At the smallest size a long state scrolls rather than being cut.
    entries.push_back(
        calibrationSheet(QStringLiteral("failure-minimum"), {}, failCapture, CalibrationView::minimumContentSize));
    // Nothing is stored beforehand; the sitting capture is completed by a full window of samples
    // at the same pitch as the one before the click.
    entries.push_back(
        calibrationSheet(QStringLiteral("success-sitting"), {}, [](CalibrationWorld& world, CalibrationView& view) {
            captureSitting(world, view);
            world.deliver(CalibrationWorld::windowSamples, 0.05);
        }));
    // Sitting is stored in advance, so capturing the lying posture alone is enough to end with
    // both. Each sample has to carry the lying gravity, including the one before the click.
    entries.push_back(calibrationSheet(
        QStringLiteral("success-both"), storeSitting, [](CalibrationWorld& world, CalibrationView& view) {
            world.deliver(1, 0.0, CalibrationWorld::lying);
            view.calibratingState().lyingButton().click();
            world.deliver(CalibrationWorld::windowSamples, 0.0, CalibrationWorld::lying);
        }));
}

} // namespace stelvane
