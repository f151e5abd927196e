#pragma once

#include "app/services/LoginItemControlling.h"

namespace stelvane {

// Launch at login over the platform's registry; `state` is notRegistered until the first
// refresh. A refresh first renews an item an earlier build registered or that names the
// program's old place, so a login starts the program as this build means it to; an item the
// user changed is theirs.
class LaunchAtLoginService final : public LoginItemControlling {
    Q_OBJECT
    Q_PROPERTY(stelvane::LoginItemState state READ state NOTIFY stateChanged)

public:
    explicit LaunchAtLoginService(LoginItemRegistry& registry, QObject* parent = nullptr);

    static LoginItemState stateForStatus(int status);

    LoginItemState state() const override { return m_state; }
    void refresh() override;
    std::expected<void, LoginItemError> setEnabled(bool enabled) override;
    void openSystemSettings() override;

private:
    void readState();

    LoginItemState m_state = LoginItemState::notRegistered;
    LoginItemRegistry& m_registry;
};

} // namespace stelvane
