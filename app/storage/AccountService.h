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
// last failed sign-in. Construction starts reading the stored profile and returns at once; the
// service is loading until the answer comes (or a sign-out makes it moot). `start` watches for
// revocation and re-checks the credential. Where the checker has no sign-in provider there is
// no account and the storage is never touched: even a read starts the keyring, which on a
// locked login keyring raises an unlock prompt. Main thread only.
class AccountService final : public QObject {
    Q_OBJECT

public:
    static inline const QString profileKey = QStringLiteral("account.profile");
    static inline const QString signInFailedMessage
        = QStringLiteral("Sign in with Apple didn't finish. Please try again.");
    static inline const QString signInNotSavedMessage
        = QStringLiteral("Your sign-in couldn't be saved. Please try again.");

    AccountService(SecureStoring& storage, AppleCredentialChecking& checker, CredentialRevocationEvents& revocations,
        QObject* parent = nullptr);

    // True until the stored profile has been read; the profile is absent meanwhile.
    bool isLoading() const { return m_loading; }
    const std::optional<AccountProfile>& profile() const { return m_profile; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // Subscribes to revocations once, then checks the credential (on every call).
    void start();
    // A revoked or unknown credential signs out; a failed check changes nothing. While loading,
    // one check runs once the profile is in.
    void refreshCredentialState();
    // A sign-in shows once it is stored; one that arrives while loading waits for the load.
    void handleAuthorization(const AuthorizationResult& result);
    void signOut();

Q_SIGNALS:
    void loadingChanged();
    void profileChanged();
    void errorMessageChanged();

private:
    void finishLoading(const std::optional<AccountProfile>& profile);
    void storeProfile(const QString& userID, const std::optional<PersonNameComponents>& fullName);
    void setProfile(const std::optional<AccountProfile>& profile);
    void setErrorMessage(const std::optional<QString>& message);

    // Fixed at construction: whether the system offers sign-in at all.
    bool m_signInAvailable = false;
    bool m_loading = false;
    std::optional<AccountProfile> m_profile;
    std::optional<QString> m_errorMessage;
    bool m_checkWhenLoaded = false;
    std::optional<AppleIDCredential> m_signInWhenLoaded;
    // Counts sign-outs: a sign-in stored before the latest sign-out no longer shows.
    quint64 m_signOuts = 0;
    SecureStoring& m_storage;
    AppleCredentialChecking& m_checker;
    CredentialRevocationEvents& m_revocations;
    QMetaObject::Connection m_revocationConnection;
};

} // namespace stelvane
