/*
 * Builds the platform seam and the objects that lean on it, then brings the app up. start() sets
 * the activation policy and appearance first, then registers showWindow as the opener's action,
 * and asks for the main window only under the regular policy. The window itself is made on the
 * first request and kept for later ones.
 */
#include "app/shell/ApplicationShell.h"

#include "app/foundation/Logging.h"
#include "app/model/AppSettings.h"
#include "app/shell/ActivationPolicyController.h"
#include "app/shell/AppearanceController.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/QtPlatformApp.h"
#include "app/shell/Relauncher.h"
#include "platform/appearance/PortalColorSchemeSource.h"
#include "shared/AppearanceProvider.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace stelvane {

// Members are built in the order of their declaration, which matters here: the provider takes the
// scheme source and the platform palette, and the controllers, opener and relauncher take the
// platform app by reference. Destruction runs backwards, so the main window goes first and the
// platform app last.
ApplicationShell::ApplicationShell(const QString& executablePath, QObject* parent)
    : QObject(parent)
    , m_platformApp(std::make_unique<QtPlatformApp>(QDBusConnection::sessionBus()))
    , m_desktopScheme(std::make_unique<PortalColorSchemeSource>(QDBusConnection::sessionBus()))
    , m_appearance(std::make_unique<AppearanceProvider>(m_desktopScheme.get(), m_platformApp->platformPalette()))
    , m_appearanceController(std::make_unique<AppearanceController>(*m_platformApp, *m_appearance))
    , m_policyController(std::make_unique<ActivationPolicyController>(*m_platformApp))
    , m_windowOpener(std::make_unique<OpenWindowProxy>(*m_platformApp))
    , m_relauncher(std::make_unique<Relauncher>(*m_platformApp, executablePath, QCoreApplication::applicationPid()))
{
}

// Defined here because unique_ptr needs the complete types, which the header only
// forward-declares.
ApplicationShell::~ApplicationShell() = default;

void ApplicationShell::start()
{
    // Until the composition root reads the stored settings, the defaults apply.
    const AppSettings settings;
    m_policyController->apply(settings.menuBarOnlyMode);
    m_appearanceController->apply(settings.appearanceMode);
    m_windowOpener->registerAction([this](WindowID id) { showWindow(id); });
    // Read after the policy was applied above, so it reflects the settings.
    if (m_platformApp->activationPolicy() == ActivationPolicy::regular) {
        m_windowOpener->open(WindowID::main);
    }
}

void ApplicationShell::showWindow(WindowID id)
{
    if (id != WindowID::main) {
        qCInfo(lcApp) << "No window for" << toRaw(id) << "yet";
        return;
    }
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<MainWindow>();
        connect(m_mainWindow.get(), &MainWindow::quitRequested, m_platformApp.get(), &PlatformApp::quit);
        m_platformApp->prepareWindow(*m_mainWindow);
    }
    m_mainWindow->show();
}

} // namespace stelvane
