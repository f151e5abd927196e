#include "app/shell/QtPlatformApp.h"

#include "app/shell/ProcessAfterExit.h"
#include "app/shell/TrayHostMonitor.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace stelvane {

QtPlatformApp::QtPlatformApp(const QDBusConnection& bus, QProcessEnvironment launchEnvironment, QObject* parent)
    : PlatformApp(parent)
    , m_launchEnvironment(std::move(launchEnvironment))
    , m_trayHost(new TrayHostMonitor(
          bus, [] { return QSystemTrayIcon::isSystemTrayAvailable(); }, this))
    , m_platformPalette(QApplication::palette())
{
    connect(m_trayHost, &TrayHostMonitor::hasHostChanged, this, &PlatformApp::trayHostChanged);
}

QtPlatformApp::~QtPlatformApp()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        if (window) {
            window->removeEventFilter(this);
        }
    }
}

void QtPlatformApp::setActivationPolicy(ActivationPolicy policy)
{
    if (m_policy == policy) {
        return;
    }
    m_policy = policy;
    // Shown again from the back, so the frontmost window ends up in front again.
    const auto windows = m_windows;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (*it) {
            applyPolicy(**it);
        }
    }
}

void QtPlatformApp::prepareWindow(QWidget& window)
{
    if (m_windows.contains(&window)) {
        return;
    }
    m_windows.append(&window);
    window.installEventFilter(this);
    applyPolicy(window);
}

void QtPlatformApp::applyPolicy(QWidget& window) const
{
    // Dialogs, popups and the like keep their own type.
    const Qt::WindowType current = window.windowType();
    if (!window.isWindow() || (current != Qt::Window && current != Qt::Tool)) {
        return;
    }
    const Qt::WindowType wanted = m_policy == ActivationPolicy::accessory ? Qt::Tool : Qt::Window;
    if (current == wanted) {
        return;
    }
    // Changing the type takes effect when the native window is made, so a shown window is
    // hidden by the change and shown again.
    const bool visible = window.isVisible();
    window.setWindowFlags((window.windowFlags() & ~Qt::WindowType_Mask) | wanted);
    if (visible) {
        window.show();
    }
}

bool QtPlatformApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
        bringToFront(qobject_cast<QWidget*>(watched));
    }
    return PlatformApp::eventFilter(watched, event);
}

void QtPlatformApp::bringToFront(QWidget* window)
{
    m_windows.removeIf([window](const QPointer<QWidget>& entry) { return !entry || entry == window; });
    if (window) {
        m_windows.prepend(window);
    }
}

void QtPlatformApp::activate()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        if (window && window->isVisible()) {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->raise();
            // A Wayland compositor may keep the focus where it is; that is its call.
            window->activateWindow();
            return;
        }
    }
}

bool QtPlatformApp::isActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool QtPlatformApp::hasVisibleWindow() const
{
    return std::ranges::any_of(
        m_windows, [](const QPointer<QWidget>& window) { return window && window->isVisible(); });
}

bool QtPlatformApp::hasTrayHost() const
{
    return m_trayHost->hasHost();
}

void QtPlatformApp::setPalette(const std::optional<QPalette>& palette)
{
    // A default palette has no roles set, so Qt resolves it entirely against the theme's: the
    // platform's own palette comes back.
    QApplication::setPalette(palette.value_or(QPalette()));
}

void QtPlatformApp::quit()
{
    QCoreApplication::quit();
}

std::expected<void, QString> QtPlatformApp::startAfterExit(const QString& program, const QStringList& arguments)
{
    return ProcessAfterExit::start(program, arguments, m_launchEnvironment);
}

} // namespace stelvane
