#pragma once

#include "app/storage/AccountProfile.h"
#include "app/storage/AppleIDAuthorization.h"

#include <QObject>

#include <optional>

namespace stelvane {

class AppleCredentialChecking;
class CredentialRevocationEvents;
class SecureStoring;

// The optional account: the signed-in profile kept in secure storage, and the message of the
// last failed sign-in. The profile is loaded at construction; `start` watches for revocation
// and re-checks the credential. Main thread only.
class AccountService final : public QObject {
    Q_OBJECT

public:
    static inline const QString profileKey = QStringLiteral("account.profile");
    static inline const QString signInFailedMessage
        = QStringLiteral("Sign in with Apple didn't finish. Please try again.");

    AccountService(SecureStoring& storage, AppleCredentialChecking& checker, CredentialRevocationEvents& revocations,
        QObject* parent = nullptr);

    const std::optional<AccountProfile>& profile() const { return m_profile; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // Subscribes to revocations once, then checks the credential (on every call).
    void start();
    // A revoked or unknown credential signs out; a failed check changes nothing.
    void refreshCredentialState();
    void handleAuthorization(const AuthorizationResult& result);
    void signOut();

Q_SIGNALS:
    void profileChanged();
    void errorMessageChanged();

private:
    void storeProfile(const QString& userID, const std::optional<PersonNameComponents>& fullName);
    void setProfile(const std::optional<AccountProfile>& profile);
    void setErrorMessage(const std::optional<QString>& message);

    std::optional<AccountProfile> m_profile;
    std::optional<QString> m_errorMessage;
    SecureStoring& m_storage;
    AppleCredentialChecking& m_checker;
    CredentialRevocationEvents& m_revocations;
    QMetaObject::Connection m_revocationConnection;
};

} // namespace stelvane
