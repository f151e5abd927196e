#pragma once

#include "app/shell/WindowID.h"

#include <QObject>

#include <memory>

namespace stelvane {

class ActivationPolicyController;
class AppearanceController;
class AppearanceProvider;
class MainWindow;
class OpenWindowProxy;
class PortalColorSchemeSource;
class QtPlatformApp;
class Relauncher;

// What the entry builds once per process: the application seam, the window opener, the
// relaunch step, the appearance and activation-policy controllers, and a stand-in window host
// that shows the main window. The composition root takes these over as it grows.
class ApplicationShell final : public QObject {
    Q_OBJECT
public:
    // `executablePath` is taken once at start-up and used for relaunching.
    explicit ApplicationShell(const QString& executablePath, QObject* parent = nullptr);
    ~ApplicationShell() override;

    // Applies the policy and the appearance, and opens the main window when the app runs as an
    // ordinary windowed program.
    void start();

    OpenWindowProxy& windowOpener() { return *m_windowOpener; }
    Relauncher& relauncher() { return *m_relauncher; }

private:
    void showWindow(WindowID id);

    std::unique_ptr<QtPlatformApp> m_platformApp;
    std::unique_ptr<PortalColorSchemeSource> m_desktopScheme;
    std::unique_ptr<AppearanceProvider> m_appearance;
    std::unique_ptr<AppearanceController> m_appearanceController;
    std::unique_ptr<ActivationPolicyController> m_policyController;
    std::unique_ptr<OpenWindowProxy> m_windowOpener;
    std::unique_ptr<Relauncher> m_relauncher;
    std::unique_ptr<MainWindow> m_mainWindow;
};

} // namespace stelvane
