#pragma once

#include <QObject>

namespace stelvane {

// Where the sign-in provider announces that the user revoked the app's access. Systems
// without the provider never emit it.
class CredentialRevocationEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void credentialRevoked();
};

} // namespace stelvane
