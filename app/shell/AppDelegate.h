#pragma once

#include <QObject>
#include <QPointer>

class QGuiApplication;

namespace stelvane {

class AppContainer;
class OpenWindowProxy;
class PlatformApp;

// Ties the composition root to the application's life: starts the container once launching
// has finished and asks for onboarding on a first run, keeps the process running without
// windows (the tray stays), brings a window forward when the program is opened again, and
// shuts the container down when the application quits, whatever asked it to (the menu, the
// session manager at logout, a signal from a terminal). Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // False for a launch in the background: not even a first run asks for onboarding.
        bool opensWindowsAtLaunch = true;
        // True when the scenes report their first frame (applicationDidShowFirstFrame): the
        // onboarding window and the container's work that no window shows wait for it.
        bool waitsForFirstFrame = false;
    };

    // `app` and `windows` are not owned and must outlive the delegate.
    AppDelegate(PlatformApp& app, OpenWindowProxy& windows, Options options, QObject* parent = nullptr);
    AppDelegate(PlatformApp& app, OpenWindowProxy& windows, QObject* parent = nullptr)
        : AppDelegate(app, windows, Options{}, parent)
    {
    }

    // Set once by the entry; without a container every step does nothing.
    void setContainer(AppContainer* container);

    // Hooks the delegate to the application object: closing the last window does not quit,
    // launching finishes on the first turn of the event loop, and quitting runs the shutdown.
    void install(QGuiApplication& application);

    // Starts the container; on a first run, asks for the onboarding window unless the launch
    // opens no window. Waiting for the first frame, both finish in
    // applicationDidShowFirstFrame.
    void applicationDidFinishLaunching();
    void applicationDidShowFirstFrame();
    // Closing the last window never quits.
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // The program was opened again (another copy's activation): with no window visible the
    // main window opens and comes forward; otherwise the visible ones are raised.
    void applicationShouldHandleReopen();
    // Runs the container's shutdown, once.
    void applicationWillTerminate();

private:
    void askForOnboarding();

    PlatformApp& m_app;
    OpenWindowProxy& m_windows;
    Options m_options;
    QPointer<AppContainer> m_container;
    bool m_terminated = false;
    bool m_showedFirstFrame = false;
};

} // namespace stelvane
