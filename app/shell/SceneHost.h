#pragma once

#include "app/shell/SceneWindow.h"
#include "app/shell/WindowID.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include "app/foundation/Scheduler.h"

#include <chrono>
#include <functional>
#include <memory>

namespace stelvane {

class KitEnvironment;
class MainWindow;
class MenuCommands;
class OpenWindowProxy;
class PlatformApp;
class TrayIcon;

// Every window the user can open, and the tray icon. Each `WindowID` maps to its window, made
// on first opening and raised after that; windows are deleted when closed, so the next opening
// makes a fresh one. The settings window is opened by command rather than by identifier. Once
// the first scene appears the host becomes the window opener's action. Main thread only.
class SceneHost : public QObject {
    Q_OBJECT
public:
    // The screen for a window's slot; none keeps the placeholder. `window` is the window that
    // will hold it, for screens that close it.
    using ScreenFactory = std::function<QWidget*(QWidget& window)>;

    struct Screens {
        // Fills the main window's slots and ties it to the app; runs before it is first shown.
        std::function<void(MainWindow& window)> main = {};
        ScreenFactory calibration = {};
        ScreenFactory onboarding = {};
        ScreenFactory summary = {};
        ScreenFactory settings = {};
        // The tray panel's content.
        std::function<QWidget*()> panel = {};
        // Ties the tray icon to the app once it is made.
        std::function<void(TrayIcon& tray)> tray = {};
    };

    // How long the first scenes wait for a tray host that is not there yet (autostart can run
    // before the desktop's panel), when the app means to live in the tray.
    struct TrayWait {
        // The menu-bar-only setting.
        bool menuBarOnly = false;
        std::chrono::nanoseconds length{0};
        // Runs the wait; none waits for nothing.
        Scheduler* scheduler = nullptr;
    };

    static SceneLayout layoutOf(WindowID id);
    static SceneLayout settingsLayout();

    // `app`, `kit` and `commands` must outlive the host.
    SceneHost(PlatformApp& app, const KitEnvironment& kit, const MenuCommands& commands, Screens screens,
        QObject* parent = nullptr);
    ~SceneHost() override;

    // The main window's title names the demo feed; for windows made from now on.
    void setDemoFeed(bool demoFeed) { m_demoFeed = demoFeed; }
    // Runs once, after the first paint of the main window that `appear` opens, or on the next
    // turn when it opens none (in the background, or waiting for a tray host): work the
    // first frame does not need waits for it.
    void setFirstFrameShown(std::function<void()> action) { m_firstFrameShown = std::move(action); }

    // The first scenes appear: the tray icon when there is a tray host, the main window in the
    // regular mode (with no tray host the mode is always regular), and the host becomes the
    // window opener's action, which opens the windows asked for before. In menu-bar-only mode
    // with no host yet, no main window opens during `wait`; a host that comes meanwhile gets
    // the icon and the app stays in the tray, and without one the main window opens when the
    // wait ends (unless one was opened meanwhile).
    void appear(OpenWindowProxy& windows, const TrayWait& wait);
    void appear(OpenWindowProxy& windows);
    // The same for a launch in the background: the tray icon with a host, and no main window
    // whatever the mode.
    void appearInBackground(OpenWindowProxy& windows);
    // Waiting for a tray host at launch.
    bool isWaitingForTrayHost() const { return m_trayWait.isPending(); }

    // Makes the window when needed, shows and raises it. Activation is the opener's.
    void open(WindowID id);
    // Opens the settings window and brings the app forward.
    void openSettings();

    // The window of an identifier while it exists.
    QWidget* window(WindowID id) const;
    QWidget* settingsWindow() const { return m_settings; }
    // The tray icon, once a tray host was reported.
    TrayIcon* tray() const { return m_tray.get(); }

private:
    void appear(OpenWindowProxy& windows, const TrayWait& wait, bool opensMainWindow);
    QWidget* make(WindowID id);
    void makeTray();

    PlatformApp& m_app;
    const KitEnvironment& m_kit;
    const MenuCommands& m_commands;
    Screens m_screens;
    bool m_demoFeed = false;
    // Only the process's first main window logs its first paint.
    bool m_firstPaintWatched = false;
    std::function<void()> m_firstFrameShown;
    QHash<WindowID, QPointer<QWidget>> m_windows;
    QPointer<SceneWindow> m_settings;
    std::unique_ptr<TrayIcon> m_tray;
    TaskHandle m_trayWait;
};

} // namespace stelvane
