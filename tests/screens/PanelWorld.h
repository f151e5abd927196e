#pragma once

#include "app/engine/SnoozeController.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/screens/monitoring/BreakAcknowledgement.h"
#include "app/screens/monitoring/MenuBarPanelView.h"
#include "tests/screens/SessionWorld.h"

#include <QAction>
#include <QVBoxLayout>

#include <memory>

// The menu-bar panel over the real menu-bar model and snooze controller, on the session world's
// engine and progress model. The shell's commands are plain actions with the shell's keys; the toggle
// starts and stops the session as the shell's does. The panel tests and the gallery build it.
namespace stelvane::test {

struct PanelWorld : SessionWorld {
    explicit PanelWorld(const char* locale = "en_GB")
        : SessionWorld(locale)
    {
        model = std::make_unique<MenuBarViewModel>(SessionStatusModel::Sources{
            .session = *session, .settings = settings, .history = history, .clock = scheduler, .calendars = calendars});
        snooze = std::make_unique<SnoozeController>(*session, scheduler, calendars.current());
        toggleCommand.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        toggleCommand.setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(&toggleCommand, &QAction::triggered, [this] {
            if (session->isMonitoring()) {
                session->stopMonitoring();
            } else {
                session->startMonitoring();
            }
        });
        for (QAction* action : {&calibrateCommand, &dashboardCommand, &settingsCommand, &quitCommand}) {
            QObject::connect(action, &QAction::triggered, [this, action] { triggered.append(action); });
        }
    }

    std::unique_ptr<MenuBarPanelView> makePanel()
    {
        auto panel = std::make_unique<MenuBarPanelView>(kit,
            MenuBarPanelView::Sources{.model = *model,
                .session = *session,
                .snooze = *snooze,
                .progress = *progress,
                .settings = settings,
                .scheduler = scheduler,
                .acknowledgement = acknowledgement,
                .updates = updates},
            MenuBarPanelView::Actions{.toggleMonitoring = &toggleCommand,
                .calibrate = &calibrateCommand,
                .dashboard = &dashboardCommand,
                .settings = &settingsCommand,
                .quit = &quitCommand,
                .shortcuts = {&toggleCommand},
                .regularActivationPolicy = [this] { return regularPolicy; }});
        return panel;
    }

    void setSensitivity(SensitivityLevel level)
    {
        AppSettings changed = settings.settings();
        changed.sensitivity = level;
        settings.setSettings(changed);
        settle();
    }
    // Calibrated, connected and monitoring.
    void startMonitoring()
    {
        calibrate();
        connectHeadset();
        session->startMonitoring();
        settle();
    }
    // The head `radians` down, one reading every half second for `seconds`.
    void hold(double seconds, double radians = 0.0)
    {
        for (double held = 0; held < seconds; held += 0.5) {
            scheduler.advanceSeconds(0.5);
            sampleClock += 0.5;
            motion.deliver(PitchSample{.pitch = radians, .gravityZ = -1.0, .timestamp = sampleClock});
        }
        settle();
    }
    // A panel placed in `popup` through a slot between them, as the tray holds it; the popup
    // owns it.
    MenuBarPanelView* makePanelIn(QWidget& popup)
    {
        auto* slot = new QWidget;
        for (QWidget* holder : {&popup, slot}) {
            auto* layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        popup.layout()->addWidget(slot);
        MenuBarPanelView* panel = makePanel().release();
        slot->layout()->addWidget(panel);
        return panel;
    }
    // Monitoring until the engine offers a break: 15 minutes of a level head.
    void holdUntilBreakDue()
    {
        AppSettings changed = settings.settings();
        changed.breakIntervalMinutes = 15;
        settings.setSettings(changed);
        for (int i = 0; i < 2000 && !session->breakDue(); ++i) {
            hold(1.0);
        }
    }

    std::unique_ptr<MenuBarViewModel> model;
    std::unique_ptr<SnoozeController> snooze;
    BreakAcknowledgement acknowledgement;
    // The update checker whose banner the panel shows; none shows none.
    UpdateChecker* updates = nullptr;
    bool regularPolicy = true;
    double sampleClock = 100.0;
    QAction toggleCommand;
    QAction calibrateCommand;
    QAction dashboardCommand;
    QAction settingsCommand;
    QAction quitCommand;
    QList<QAction*> triggered;
};

} // namespace stelvane::test
