/*
 * Derives the app's activation policy from the setting last applied and the presence of a tray
 * host. Both the setter and the host signal end in follow(), the one place that changes the
 * policy.
 */
#include "app/shell/ActivationPolicyController.h"

#include "app/shell/PlatformApp.h"

namespace stelvane {

ActivationPolicyController::ActivationPolicyController(PlatformApp& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
{
    // Losing the host is not the user's doing, so it switches without taking the focus.
    connect(&m_app, &PlatformApp::trayHostChanged, this, [this] { follow(false); });
}

void ActivationPolicyController::apply(bool menuBarOnly)
{
    m_menuBarOnly = menuBarOnly;
    follow(true);
}

void ActivationPolicyController::follow(bool activateWhenRegular)
{
    const ActivationPolicy target
        = m_menuBarOnly && m_app.hasTrayHost() ? ActivationPolicy::accessory : ActivationPolicy::regular;
    // Returns before activate(), so applying an unchanged setting does not take the focus.
    if (m_app.activationPolicy() == target) {
        return;
    }
    m_app.setActivationPolicy(target);
    if (target == ActivationPolicy::regular && activateWhenRegular) {
        m_app.activate();
    }
}

} // namespace stelvane
