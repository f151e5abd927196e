#pragma once

#include "app/services/LoginItemRegistry.h"
#include "app/services/LoginItemState.h"

#include <QObject>

namespace stelvane {

// What the shell and the settings screen see of launch at login. `stateChanged` fires only
// when a refresh reads a different state.
class LoginItemControlling : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual LoginItemState state() const = 0;
    virtual void refresh() = 0;
    // Registers or unregisters the app, then refreshes `state` whatever the outcome; a failure
    // is returned after that refresh. Success may still leave `state` at requiresApproval.
    virtual std::expected<void, LoginItemError> setEnabled(bool enabled) = 0;
    virtual void openSystemSettings() = 0;

Q_SIGNALS:
    void stateChanged();
};

} // namespace stelvane
