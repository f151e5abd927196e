#pragma once

#include "app/screens/monitoring/BreakAcknowledgement.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/SceneHost.h"
#include "app/shell/SidebarItem.h"
#include "app/shell/TrayPanel.h"
#include "app/ui_kit/MessageBoxDialogs.h"
#include "app/ui_kit/QtFilePanel.h"

#include <QObject>
#include <QStringList>

namespace stelvane {

class AppContainer;
class FilePanel;
class MainWindow;

// The app's scenes over the container: the commands (following the session manager, opening
// windows through the container's window opener, Help through its https-only opener, quitting
// through the platform) and the scene host with each window's screen. Main thread only; the
// container must outlive it.
class AppScenes : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The demo feed stands in for a headset; the main window's title says so.
        bool demoFeed = false;
        // False for a launch in the background: only the tray icon appears.
        bool opensMainWindow = true;
        // How long the launch waits for a late tray host in menu-bar-only mode, on `scheduler`;
        // no scheduler waits for nothing.
        std::chrono::nanoseconds trayHostWait{0};
        Scheduler* scheduler = nullptr;
        // The panels of the history's transfers in place of the desktop's file dialogs.
        FilePanel* filePanel = nullptr;
        // Runs once the first frame is shown (SceneHost::setFirstFrameShown).
        std::function<void()> firstFrameShown = {};
        // The desktops XDG_CURRENT_DESKTOP names: the tray icon guesses its panel from them.
        QStringList currentDesktops = {};
    };

    AppScenes(AppContainer& container, Options options, QObject* parent = nullptr);
    ~AppScenes() override;

    MenuCommands& commands() { return m_commands; }
    SceneHost& host() { return m_host; }

    // The first scenes appear (see SceneHost::appear) over the container's window opener.
    void appear();

private:
    SceneHost::Screens screens();
    // Each main window's slots and its ties to the container.
    void fillMainWindow(MainWindow& window);
    // The History and Today sections with their toolbar items, made when first on screen.
    void buildHistory(MainWindow& window);
    void buildToday(MainWindow& window);
    // The welcome flow over the settings, closing `window` when it is done.
    QWidget* makeOnboarding(QWidget& window);
    // The calibration screen over the container's model; Done closes `window`.
    QWidget* makeCalibration(QWidget& window);
    // The tray panel's content.
    QWidget* makePanel();
    // The menu-bar label button that stands in for a missing tray.
    void addMenuBarLabel(MainWindow& window);
    // The settings button in the toolbar of `section`.
    void addSettingsItem(MainWindow& window, SidebarItem section);

    AppContainer& m_container;
    // The panel's acknowledgement of a finished break outlives the popups that show it.
    BreakAcknowledgement m_breakAcknowledgement;
    MenuCommands m_commands;
    SceneHost m_host;
    Options m_options;
    // The confirmations of every screen.
    MessageBoxDialogs m_dialogs;
    QtFilePanel m_desktopFiles;
    // The panel under the toolbar's label button.
    TrayPanel m_toolbarPanel{[this] { return makePanel(); }};
};

} // namespace stelvane
