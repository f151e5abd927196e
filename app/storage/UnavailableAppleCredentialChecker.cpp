/*
 * Answers every credential request before returning, with an error saying that sign-in is
 * unavailable.
 */
#include "app/storage/UnavailableAppleCredentialChecker.h"

namespace stelvane {

void UnavailableAppleCredentialChecker::credentialState(const QString&, Completion completion)
{
    completion(std::unexpected(CredentialCheckError{QStringLiteral("Sign-in is not available on this system.")}));
}

} // namespace stelvane
