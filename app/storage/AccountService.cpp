#include "app/storage/AccountService.h"

#include "app/foundation/Observable.h"
#include "app/storage/AppleCredentialChecking.h"
#include "app/storage/CredentialRevocationEvents.h"
#include "app/storage/SecureStoring.h"

#include <QPointer>

#include <utility>

namespace stelvane {

AccountService::AccountService(
    SecureStoring& storage, AppleCredentialChecking& checker, CredentialRevocationEvents& revocations, QObject* parent)
    : QObject(parent)
    , m_signInAvailable(checker.isAvailable())
    , m_loading(m_signInAvailable)
    , m_storage(storage)
    , m_checker(checker)
    , m_revocations(revocations)
{
    if (!m_signInAvailable) {
        return;
    }
    m_storage.read(profileKey, this, [this](const std::optional<QByteArray>& bytes) {
        // A sign-out while the read ran has already decided.
        if (m_loading) {
            finishLoading(bytes ? AccountProfile::fromJson(*bytes) : std::nullopt);
        }
    });
}

void AccountService::finishLoading(const std::optional<AccountProfile>& profile)
{
    m_loading = false;
    setProfile(profile);
    Q_EMIT loadingChanged();
    if (std::exchange(m_checkWhenLoaded, false)) {
        refreshCredentialState();
    }
    if (const auto credential = std::exchange(m_signInWhenLoaded, std::nullopt)) {
        storeProfile(credential->user, credential->fullName);
    }
}

void AccountService::start()
{
    if (!m_revocationConnection) {
        // Any revocation signs out, whichever user it names.
        m_revocationConnection
            = connect(&m_revocations, &CredentialRevocationEvents::credentialRevoked, this, &AccountService::signOut);
    }
    refreshCredentialState();
}

void AccountService::refreshCredentialState()
{
    if (m_loading) {
        m_checkWhenLoaded = true;
        return;
    }
    if (!m_profile) {
        return;
    }
    const QString userID = m_profile->userID;
    m_checker.credentialState(userID, [self = QPointer(this), userID](AppleCredentialChecking::Result result) {
        if (!self || !result) {
            return;
        }
        // The answer concerns the user it was asked about; another user may have signed in
        // while the check ran.
        if (!self->m_profile || self->m_profile->userID != userID) {
            return;
        }
        if (*result == AppleCredentialState::revoked || *result == AppleCredentialState::notFound) {
            self->signOut();
        }
    });
}

void AccountService::handleAuthorization(const AuthorizationResult& result)
{
    if (!result) {
        setErrorMessage(result.error().isCancellation() ? std::nullopt : std::optional(signInFailedMessage));
        return;
    }
    // Without the provider no credential can be genuine, and nothing may reach the storage.
    if (!result->credential || !m_signInAvailable) {
        return;
    }
    if (m_loading) {
        // The same user's stored name is not known yet.
        m_signInWhenLoaded = result->credential;
        return;
    }
    storeProfile(result->credential->user, result->credential->fullName);
}

void AccountService::storeProfile(const QString& userID, const std::optional<PersonNameComponents>& fullName)
{
    auto name = AccountProfile::displayNameFrom(fullName);
    // The provider hands over the name only at the first sign-in; keep it for the same user.
    if (!name && m_profile && m_profile->userID == userID) {
        name = m_profile->displayName;
    }
    const AccountProfile profile{userID, name};
    // The store replaces the item in place, so a failed write leaves the previous item, and
    // the profile shown, as they were.
    m_storage.write(profile.toJson(), profileKey, this, [this, profile, signOuts = m_signOuts](bool saved) {
        if (signOuts != m_signOuts) {
            return;
        }
        if (!saved) {
            setErrorMessage(signInNotSavedMessage);
            return;
        }
        setProfile(profile);
        setErrorMessage(std::nullopt);
    });
}

void AccountService::signOut()
{
    if (m_signInAvailable) {
        m_storage.remove(profileKey, this, nullptr);
    }
    ++m_signOuts;
    m_signInWhenLoaded.reset();
    m_checkWhenLoaded = false;
    setProfile(std::nullopt);
    if (std::exchange(m_loading, false)) {
        Q_EMIT loadingChanged();
    }
}

void AccountService::setProfile(const std::optional<AccountProfile>& profile)
{
    if (assignIfChanged(m_profile, profile)) {
        Q_EMIT profileChanged();
    }
}

void AccountService::setErrorMessage(const std::optional<QString>& message)
{
    if (assignIfChanged(m_errorMessage, message)) {
        Q_EMIT errorMessageChanged();
    }
}

} // namespace stelvane
