#include "app/foundation/MemoryDefaults.h"
#include "app/settings/SettingsView.h"
#include "tests/settings/SettingsStage.h"
#include "tests/support/CalibratedSettings.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

namespace stelvane {

namespace {

using gallery::drawWidget;
using Pane = SettingsView::Pane;

// One state of the settings window: the settings, the permission, the login item's answer,
// the tab shown and the section scrolled to the top of it.
struct SettingsState {
    QString name;
    Pane pane = Pane::general;
    std::function<void(AppSettings&)> settings = {};
    NotificationAuthorization authorization = NotificationAuthorization::authorized;
    bool loginItemFails = false;
    // The object scrolled into view; none leaves the pane at its top.
    QString scrollTo = {};
};

// The settings in memory; a base, so they exist before the stage that stores into them.
struct MemorySuite {
    MemoryDefaults defaults;
};

// The real settings model over settings in memory and the tests' stand-ins for the services.
struct SettingsScene : MemorySuite, test::SettingsStage {
    explicit SettingsScene(const SettingsState& state)
        : test::SettingsStage(defaults, Date{800'000'000.0})
    {
        configure([&state](AppSettings& settings) {
            settings.hasRequestedNotificationAuthorization = true;
            if (state.settings) {
                state.settings(settings);
            }
        });
        notifications.status = state.authorization;
        loginItem.switchFails = state.loginItemFails;
    }
};

GalleryEntry settingsSheet(SettingsState state)
{
    return GalleryEntry{
        .component = QStringLiteral("settings"),
        .state = state.name,
        .size = SettingsView::contentSize,
        .paint =
            [state](QPainter& painter, const GalleryScene& scene) {
                SettingsScene stage(state);
                if (state.loginItemFails) {
                    stage.model->setLaunchAtLogin(true);
                }
                SettingsView view(*stage.model, scene.kit, {.hasTrayHost = true, .selection = state.pane});
                view.setAttribute(Qt::WA_DontShowOnScreen);
                view.setPalette(scene.palette);
                view.show();
                if (!state.scrollTo.isEmpty()) {
                    auto* form = qobject_cast<QScrollArea*>(view.paneWidget(state.pane));
                    const QWidget* target = form ? form->findChild<QWidget*>(state.scrollTo) : nullptr;
                    if (target) {
                        form->widget()->layout()->activate();
                        form->verticalScrollBar()->setValue(target->mapTo(form->widget(), QPoint(0, 0)).y() - 8);
                    }
                }
                drawWidget(painter, scene, view, QRect(QPoint(0, 0), SettingsView::contentSize));
            },
    };
}

} // namespace

void addSettingsEntries(std::vector<GalleryEntry>& entries)
{
    using A = NotificationAuthorization;
    for (const AppearanceMode mode : allCases<AppearanceMode>()) {
        entries.push_back(settingsSheet({.name = QStringLiteral("general-theme-%1").arg(toRaw(mode)),
            .settings = [mode](AppSettings& s) { s.appearanceMode = mode; }}));
    }
    entries.push_back(settingsSheet({.name = QStringLiteral("general-login-message"), .loginItemFails = true}));
    entries.push_back(settingsSheet({.name = QStringLiteral("detection-uncalibrated"), .pane = Pane::detection}));
    entries.push_back(settingsSheet({.name = QStringLiteral("detection-calibrated"),
        .pane = Pane::detection,
        .settings = [](AppSettings& s) { s = test::calibratedSettings(); }}));
    for (const A status : {A::notDetermined, A::authorized, A::denied, A::unavailable}) {
        entries.push_back(settingsSheet({.name = QStringLiteral("alerts-%1").arg(toRaw(status)),
            .pane = Pane::alerts,
            .authorization = status,
            .scrollTo = QStringLiteral("notificationsSection")}));
    }
    entries.push_back(settingsSheet({.name = QStringLiteral("alerts-sound-off"),
        .pane = Pane::alerts,
        .settings = [](AppSettings& s) { s.soundEnabled = false; }}));
    const auto remindersAndBreaks = [](AppSettings& s) {
        s.remindersEnabled = true;
        s.streakReminderEnabled = true;
        s.breakRemindersEnabled = true;
    };
    entries.push_back(settingsSheet({.name = QStringLiteral("alerts-reminders-on"),
        .pane = Pane::alerts,
        .settings = remindersAndBreaks,
        .scrollTo = QStringLiteral("notificationsSection")}));
    entries.push_back(settingsSheet({.name = QStringLiteral("alerts-breaks-on-blocked"),
        .pane = Pane::alerts,
        .settings = remindersAndBreaks,
        .authorization = A::denied,
        .scrollTo = QStringLiteral("breaksSection")}));
}

} // namespace stelvane
