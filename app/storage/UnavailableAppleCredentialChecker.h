#pragma once

#include "app/storage/AppleCredentialChecking.h"

namespace stelvane {

// For systems without the sign-in provider: it says so, and every request fails, which would
// leave a stored profile as it is.
class UnavailableAppleCredentialChecker final : public AppleCredentialChecking {
public:
    bool isAvailable() const override { return false; }
    void credentialState(const QString& userID, Completion completion) override;
};

} // namespace stelvane
