#pragma once

#include <QString>

#include <expected>
#include <functional>

namespace stelvane {

// The sign-in provider's view of a user identifier. Other raw values may arrive and count as
// no change.
enum class AppleCredentialState : int { revoked = 0, authorized = 1, notFound = 2, transferred = 3 };

struct CredentialCheckError {
    QString message;
};

// Asks the sign-in provider whether a user's credential still stands. The completion runs
// exactly once, on the main thread, possibly before credentialState returns.
class AppleCredentialChecking {
public:
    using Result = std::expected<AppleCredentialState, CredentialCheckError>;
    using Completion = std::function<void(Result)>;

    virtual ~AppleCredentialChecking() = default;
    // Whether the system has the sign-in provider at all; without it no account can exist.
    virtual bool isAvailable() const = 0;
    virtual void credentialState(const QString& userID, Completion completion) = 0;
};

} // namespace stelvane
