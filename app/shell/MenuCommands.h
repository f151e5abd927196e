#pragma once

#include "app/shell/WindowID.h"
#include "app/update/UpdateEndpoint.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;

namespace stelvane {

class MacSessionManager;

// The app's commands, one QAction each, with application-wide shortcuts: the monitoring toggle
// (Ctrl+R), "Calibrate…" (Ctrl+Shift+C), "Stelvane Dashboard" (Ctrl+0), "Settings…" (Ctrl+,),
// "Quit" (Ctrl+Q), "Stelvane Help" and "Show Welcome…". "Stelvane Help" is greyed out in a
// build without a web host, which has no help page to open. The main window's menu bar, the tray
// menu and the panel all use these very actions, so each key has one shortcut: Qt runs neither
// of two shortcuts that share a key. Windows open through the handler they are given, so the
// commands work with every window closed. Main thread only.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        // Opens a window by identifier and brings the app forward (the window opener).
        std::function<void(WindowID)> openWindow = {};
        // Hands an address to the desktop (the https-only opener).
        std::function<void(const QUrl&)> openUrl = {};
        std::function<void()> openSettings = {};
        // Quits through the normal path, so a running session is saved.
        std::function<void()> quit = {};
    };

    // `webHost` holds the help page; without a host there is none.
    explicit MenuCommands(Handlers handlers, const UpdateEndpoint& webHost = {}, QObject* parent = nullptr);
    ~MenuCommands() override;

    // The help page: https on `webHost`, path "/products/stelvane/help/"; none when no address
    // can be formed, and the help command then does nothing.
    static std::optional<QUrl> helpUrl(const UpdateEndpoint& webHost);

    // "Stop Monitoring" while a session runs, "Start Monitoring" otherwise.
    static QString monitoringToggleTitle(bool isMonitoring);

    // The toggle starts or stops `session` and its title follows isMonitoring. A start the
    // engine refuses (no calibration, no head motion) leaves the title as it is and says
    // nothing: the status shown elsewhere tells why. `session` must outlive the commands.
    void followSession(MacSessionManager& session);
    // The toggle's title for a monitoring state, for hosts without a session manager.
    void setMonitoring(bool isMonitoring);

    QAction* toggleMonitoring() const { return m_toggleMonitoring; }
    QAction* calibrate() const { return m_calibrate; }
    QAction* dashboard() const { return m_dashboard; }
    QAction* settings() const { return m_settings; }
    QAction* quit() const { return m_quit; }
    QAction* help() const { return m_help; }
    QAction* showWelcome() const { return m_showWelcome; }

    // Every command that has a shortcut. A window adds them so that the keys work while it is
    // the active window.
    QList<QAction*> shortcutActions() const;

    // Adds "File" (the toggle, "Calibrate…", "Settings…", "Quit"), "Window" ("Stelvane
    // Dashboard") and "Help" ("Stelvane Help", "Show Welcome…") to a window's menu bar.
    void populateMenuBar(QMenuBar& menuBar) const;
    // The tray icon's menu: everything, so the app stays reachable with every window closed.
    void populateTrayMenu(QMenu& menu) const;

private:
    QAction* makeAction(const QString& text, const QKeySequence& shortcut, std::function<void()> run);

    Handlers m_handlers;
    std::optional<QUrl> m_helpUrl;
    QAction* m_toggleMonitoring = nullptr;
    QAction* m_calibrate = nullptr;
    QAction* m_dashboard = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_help = nullptr;
    QAction* m_showWelcome = nullptr;
    QMetaObject::Connection m_sessionFollower;
    QMetaObject::Connection m_sessionToggle;
};

} // namespace stelvane
