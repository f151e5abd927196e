/*
 * Creates the windows and the tray icon on demand and keeps them for reuse. Each launch goes
 * through the private `appear`, which chooses between opening the main window, waiting for a tray
 * host and opening nothing, then registers `open` with the window opener. Windows are held by
 * guarded pointers, so a deleted one reads as null and is made again. The demo feed is read when a
 * main window is made, so it has to be set before then.
 */
#include "app/shell/SceneHost.h"

#include "app/foundation/Logging.h"
#include "app/shell/FirstPaintLog.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/TrayIcon.h"

#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>

namespace stelvane {

namespace {

// How long the work that waits for the main window's first frame waits for it at the most.
constexpr std::chrono::seconds firstFrameWait{2};

// What a window's placeholder calls its screen.
QString screenName(WindowID id)
{
    switch (id) {
    case WindowID::main:
        return QStringLiteral("Today");
    case WindowID::calibration:
        return QStringLiteral("Calibration");
    case WindowID::onboarding:
        return QStringLiteral("Welcome");
    case WindowID::summary:
        break;
    }
    return QStringLiteral("Session Summary");
}

void fill(ScreenSlot& slot, const SceneHost::ScreenFactory& factory, QWidget& window)
{
    if (factory) {
        slot.setScreen(factory(window));
    }
}

} // namespace

SceneLayout SceneHost::layoutOf(WindowID id)
{
    switch (id) {
    case WindowID::main:
        return {.title = MainWindow::title(false),
            .minimumSize = MainWindow::minimumWindowSize,
            .defaultSize = MainWindow::defaultWindowSize};
    case WindowID::calibration:
        return {.title = QStringLiteral("Calibrate Posture"), .minimumSize = QSize(460, 440), .centred = true};
    case WindowID::onboarding:
        return {.title = QStringLiteral("Welcome to Stelvane"), .minimumSize = QSize(560, 460), .centred = true};
    case WindowID::summary:
        break;
    }
    return {.title = QStringLiteral("Session Summary"), .centred = true};
}

SceneLayout SceneHost::settingsLayout()
{
    return {.title = QStringLiteral("Settings"), .centred = true};
}

SceneHost::SceneHost(
    PlatformApp& app, const KitEnvironment& kit, const MenuCommands& commands, Screens screens, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_kit(kit)
    , m_commands(commands)
    , m_screens(std::move(screens))
{
    // A host that turns up ends the wait before its timer can open the main window. When the host
    // goes away nothing happens here, and the icon object stays.
    connect(&m_app, &PlatformApp::trayHostChanged, this, [this](bool present) {
        if (present) {
            m_trayWait.cancel();
            makeTray();
        }
    });
}

SceneHost::~SceneHost()
{
    // These windows are made without a parent, so the host deletes them itself. One that was
    // closed and deleted earlier is null here, and deleting null does nothing.
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        delete window;
    }
    delete m_settings;
}

void SceneHost::appear(OpenWindowProxy& windows)
{
    appear(windows, TrayWait{});
}

void SceneHost::appearInBackground(OpenWindowProxy& windows)
{
    appear(windows, TrayWait{}, false);
}

void SceneHost::appear(OpenWindowProxy& windows, const TrayWait& wait)
{
    appear(windows, wait, true);
}

void SceneHost::appear(OpenWindowProxy& windows, const TrayWait& wait, bool opensMainWindow)
{
    if (m_app.hasTrayHost()) {
        makeTray();
    }
    // The order of the branches matters: a background launch opens nothing, a possible wait
    // postpones the choice, and only then does the policy decide. A zero length or a missing
    // scheduler skips the wait.
    if (!opensMainWindow) {
        qCInfo(lcApp) << "Launched in the background";
    } else if (!m_app.hasTrayHost() && wait.menuBarOnly && wait.scheduler
        && wait.length > std::chrono::nanoseconds::zero()) {
        qCInfo(lcApp) << "Waiting up to" << std::chrono::duration<double>(wait.length).count() << "s for a tray host";
        m_trayWait = wait.scheduler->schedule(wait.length, this, [this] {
            if (!m_app.hasTrayHost() && !m_windows.value(WindowID::main)) {
                qCInfo(lcApp) << "No tray host came";
                open(WindowID::main);
            }
        });
    } else if (m_app.activationPolicy() == ActivationPolicy::regular) {
        open(WindowID::main);
    }
    // Comes before the check below, because an earlier request for the main window can make it
    // here, and `make` then takes the first-frame action.
    windows.registerAction([this](WindowID id) { open(id); });
    if (m_firstFrameShown) {
        // No main window is painting: the next turn stands in for its first frame.
        QMetaObject::invokeMethod(this, std::exchange(m_firstFrameShown, {}), Qt::QueuedConnection);
    }
}

void SceneHost::open(WindowID id)
{
    QWidget* window = m_windows.value(id);
    if (!window) {
        qCInfo(lcApp).noquote() << "Opening the" << toRaw(id) << "window";
        window = make(id);
        m_windows.insert(id, window);
        // Prepared before it is first shown, so the window type can follow the activation policy
        // without the window being hidden and shown again.
        m_app.prepareWindow(*window);
    }
    // `make` returns either a `MainWindow` or a `SceneWindow`, so whatever fails this cast can be
    // cast statically below.
    if (auto* main = qobject_cast<MainWindow*>(window)) {
        main->present();
    } else {
        static_cast<SceneWindow*>(window)->present();
    }
}

void SceneHost::openSettings()
{
    if (!m_settings) {
        m_settings = new SceneWindow(settingsLayout(), QStringLiteral("Settings"));
        m_settings->setObjectName(QStringLiteral("settings"));
        m_settings->addActions(m_commands.shortcutActions());
        fill(m_settings->slot(), m_screens.settings, *m_settings);
        m_app.prepareWindow(*m_settings);
    }
    m_settings->present();
    m_app.activate();
}

QWidget* SceneHost::window(WindowID id) const
{
    return m_windows.value(id);
}

QWidget* SceneHost::make(WindowID id)
{
    const QString name = toRaw(id);
    if (id == WindowID::main) {
        auto* main = new MainWindow(m_commands, m_kit, m_demoFeed);
        if (m_screens.main) {
            m_screens.main(*main);
        }
        if (!m_firstPaintWatched) {
            m_firstPaintWatched = true;
            // Once: after the first paint, or after a while if the window never paints
            // (hidden or gone before its first frame).
            auto action = std::make_shared<std::function<void()>>(std::exchange(m_firstFrameShown, {}));
            // The paint watcher and the timer share one function object. It is swapped for an
            // empty one before it runs, so whichever comes second finds nothing to do.
            const auto once = [action] {
                if (*action) {
                    std::exchange(*action, {})();
                }
            };
            logFirstPaint(*main, once);
            if (*action) {
                // The timer is bound to the host and does not fire once the host is gone. If the
                // first paint comes at 3 s, the action has already run at 2 s.
                QTimer::singleShot(firstFrameWait, this, once);
            }
        }
        return main;
    }
    auto* window = new SceneWindow(layoutOf(id), screenName(id));
    window->setObjectName(name);
    window->addActions(m_commands.shortcutActions());
    const ScreenFactory& factory = id == WindowID::calibration ? m_screens.calibration
        : id == WindowID::onboarding                           ? m_screens.onboarding
                                                               : m_screens.summary;
    fill(window->slot(), factory, *window);
    return window;
}

void SceneHost::makeTray()
{
    // A launch with a host and each later report of one both lead here, so a repeated call keeps
    // the existing icon.
    if (m_tray) {
        return;
    }
    m_tray = std::make_unique<TrayIcon>(m_kit, m_commands, m_screens.panel);
    if (m_screens.tray) {
        m_screens.tray(*m_tray);
    }
    m_tray->show();
    qCInfo(lcApp) << "Tray icon shown";
}

} // namespace stelvane
