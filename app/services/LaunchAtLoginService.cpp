#include "app/services/LaunchAtLoginService.h"

#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"

namespace stelvane {

LaunchAtLoginService::LaunchAtLoginService(LoginItemRegistry& registry, QObject* parent)
    : LoginItemControlling(parent)
    , m_registry(registry)
{
}

LoginItemState LaunchAtLoginService::stateForStatus(int status)
{
    switch (status) {
    case 0:
        return LoginItemState::notRegistered;
    case 1:
        return LoginItemState::enabled;
    case 2:
        return LoginItemState::requiresApproval;
    case 3:
        return LoginItemState::notFound;
    default:
        return LoginItemState::unknown;
    }
}

void LaunchAtLoginService::refresh()
{
    // An item an earlier build wrote, or one whose program moved, still starts the program,
    // only not as this build means or not from where it now lies.
    if (const auto renewed = m_registry.renewItem(); !renewed) {
        qCWarning(lcLoginItem).noquote() << "The login item could not be renewed:" << renewed.error().message;
    }
    readState();
}

void LaunchAtLoginService::readState()
{
    if (assignIfChanged(m_state, stateForStatus(m_registry.status()))) {
        Q_EMIT stateChanged();
    }
}

std::expected<void, LoginItemError> LaunchAtLoginService::setEnabled(bool enabled)
{
    auto outcome = enabled ? m_registry.registerItem() : m_registry.unregisterItem();
    // The caller reads the refreshed state together with any error.
    readState();
    return outcome;
}

void LaunchAtLoginService::openSystemSettings()
{
    m_registry.openSystemSettings();
}

} // namespace stelvane
