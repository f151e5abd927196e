/*
 * Turns application events into calls on the container: the start on the first turn of the event
 * loop, the shutdown when the application quits. A launch that waits for the first frame is split
 * in two: start(afterFirstFrame) comes first, then finishLaunch() and the onboarding request once
 * a frame is reported. The container must be set before the loop turns, since the queued launch
 * step returns without one and is not queued again.
 */
#include "app/shell/AppDelegate.h"

#include "app/foundation/Logging.h"
#include "app/shell/AppContainer.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/PlatformApp.h"
#include "app/storage/SettingsStore.h"

#include <QGuiApplication>

namespace stelvane {

AppDelegate::AppDelegate(PlatformApp& app, OpenWindowProxy& windows, Options options, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_windows(windows)
    , m_options(options)
{
}

void AppDelegate::setContainer(AppContainer* container)
{
    Q_ASSERT(!m_container);
    m_container = container;
}

void AppDelegate::install(QGuiApplication& application)
{
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    // Queued before runApplication queues scenes.appear(), so the container has started by the
    // time the scenes read its settings.
    QMetaObject::invokeMethod(this, &AppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
    connect(&application, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (!m_container) {
        return;
    }
    if (m_options.waitsForFirstFrame) {
        m_container->start(AppContainer::Launch::afterFirstFrame);
        return;
    }
    m_container->start();
    askForOnboarding();
}

void AppDelegate::applicationDidShowFirstFrame()
{
    // A frame reported before the start is dropped without setting the flag, so a later report
    // still finishes the launch.
    if (!m_container || !m_container->didStart() || m_showedFirstFrame) {
        return;
    }
    m_showedFirstFrame = true;
    m_container->finishLaunch();
    askForOnboarding();
}

void AppDelegate::askForOnboarding()
{
    if (m_options.opensWindowsAtLaunch && !m_container->settingsStore().settings().hasCompletedOnboarding) {
        // Waits for the window host when none has registered yet.
        m_windows.open(WindowID::onboarding);
    }
}

void AppDelegate::applicationShouldHandleReopen()
{
    if (m_app.hasVisibleWindow()) {
        qCInfo(lcApp) << "Reopened: raising the open windows";
        m_app.activate();
        return;
    }
    qCInfo(lcApp) << "Reopened: opening the main window";
    // The proxy brings it forward once a window host is known.
    m_windows.open(WindowID::main);
}

void AppDelegate::applicationWillTerminate()
{
    if (!m_container || m_terminated) {
        return;
    }
    // Set before the call, so a quit notice that arrives during shutdown() returns at once.
    m_terminated = true;
    qCInfo(lcApp) << "Shutting down";
    m_container->shutdown();
}

} // namespace stelvane
