#pragma once

#include "app/storage/AppleCredentialChecking.h"

namespace stelvane {

// For systems without the sign-in provider: every request fails, which leaves a stored
// profile as it is.
class UnavailableAppleCredentialChecker final : public AppleCredentialChecking {
public:
    void credentialState(const QString& userID, Completion completion) override;
};

} // namespace stelvane
