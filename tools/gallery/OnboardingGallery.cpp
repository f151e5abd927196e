/*
 * Adds pictures of the welcome window to the gallery's list, at several steps and with varied
 * permission and settings. An entry carries a name, a size and a paint function, and the world and
 * the view are built only when that function runs, so a picture starts from fresh state. Painting
 * prepares the world, walks a real view forward to the wanted step and then draws it at its fixed
 * size.
 */
#include "app/screens/monitoring/OnboardingView.h"
#include "tests/screens/OnboardingWorld.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QCoreApplication>

#include <functional>

namespace stelvane {

namespace {

// The welcome window's content at one step, over settings and a permission state made up for
// the picture.
GalleryEntry onboardingSheet(const QString& state, OnboardingStep step,
    NotificationAuthorization permission = NotificationAuthorization::notDetermined,
    std::function<void(AppSettings&)> settings = {})
{
    return GalleryEntry{
        .component = QStringLiteral("onboarding"),
        .state = state,
        .size = OnboardingView::fixedSize,
        .paint =
            [step, permission, settings](QPainter& painter, const GalleryScene& scene) {
                // Declared before the view, which is given parts of this world, so the view is
                // destroyed first.
                test::OnboardingWorld world;
                world.notifications.status = permission;
                if (settings) {
                    // The callback edits a copy that goes back as a whole, before the view is
                    // built, so the view starts from the changed values.
                    AppSettings changed = world.store.settings();
                    settings(changed);
                    world.store.setSettings(changed);
                }
                OnboardingView view(scene.kit,
                    {.store = world.store,
                        .settings = world.settings,
                        .notifications = world.notifications,
                        .clock = world.clock,
                        .motionOrigin = test::OnboardingWorld::motionOrigin},
                    {});
                view.setPalette(scene.palette);
                view.setAttribute(Qt::WA_DontShowOnScreen);
                view.show();
                // The step must be one that goForward reaches from the opening step, as the loop
                // has no other exit. For the opening step itself the body never runs.
                while (view.step() != step) {
                    view.goForward();
                }
                // Ends the step change at once, so the picture shows the settled step and not a
                // moment of the transition.
                view.finishTransition();
                QCoreApplication::processEvents();
                gallery::drawWidget(painter, scene, view, QRect(QPoint(0, 0), OnboardingView::fixedSize));
            },
    };
}

} // namespace

void addOnboardingEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(onboardingSheet(QStringLiteral("welcome"), OnboardingStep::welcome));
    entries.push_back(onboardingSheet(QStringLiteral("hardware"), OnboardingStep::hardware));
    entries.push_back(onboardingSheet(QStringLiteral("privacy"), OnboardingStep::privacy));
    // The raw value in the name keeps these pictures apart, since they share one step.
    for (const NotificationAuthorization permission : allCases<NotificationAuthorization>()) {
        entries.push_back(onboardingSheet(
            QStringLiteral("notifications-%1").arg(toRaw(permission)), OnboardingStep::notifications, permission));
    }
    entries.push_back(onboardingSheet(QStringLiteral("ready"), OnboardingStep::ready));
    // The permission is spelled out with its default value only because the settings callback
    // comes after it.
    entries.push_back(onboardingSheet(QStringLiteral("ready-switches-on"), OnboardingStep::ready,
        NotificationAuthorization::notDetermined, [](AppSettings& settings) {
            settings.launchAtLoginEnabled = true;
            settings.menuBarOnlyMode = true;
        }));
}

} // namespace stelvane
