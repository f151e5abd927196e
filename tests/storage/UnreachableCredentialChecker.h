#pragma once

#include "app/storage/AppleCredentialChecking.h"

namespace stelvane::test {

// A sign-in provider that exists but cannot be reached (no network): every check fails, which
// leaves a stored profile as it is.
class UnreachableCredentialChecker final : public AppleCredentialChecking {
public:
    bool isAvailable() const override { return true; }
    void credentialState(const QString&, Completion completion) override
    {
        completion(std::unexpected(CredentialCheckError{QStringLiteral("The provider cannot be reached.")}));
    }
};

} // namespace stelvane::test
