#pragma once

#include "app/storage/PersonNameComponents.h"

#include <QString>

#include <expected>
#include <optional>

namespace stelvane {

// The outcome of a sign-in request as the settings rows hand it to the account service.
struct AppleIDCredential {
    QString user;
    std::optional<PersonNameComponents> fullName;
};

struct AppleIDAuthorization {
    // Absent when the provider answered with another kind of credential.
    std::optional<AppleIDCredential> credential;
};

struct AuthorizationFailure {
    static constexpr int canceledCode = 1001;

    // True for the provider's own authorization errors, whose codes are meaningful.
    bool isAuthorizationError = false;
    int code = 0;

    bool isCancellation() const { return isAuthorizationError && code == canceledCode; }
};

using AuthorizationResult = std::expected<AppleIDAuthorization, AuthorizationFailure>;

} // namespace stelvane
