#pragma once

#include <QString>

#include <expected>
#include <functional>

namespace stelvane {

// The cloud account's state with the provider's raw values; other values may arrive.
enum class CloudAccountStatus : int {
    couldNotDetermine = 0,
    available = 1,
    restricted = 2,
    noAccount = 3,
    temporarilyUnavailable = 4,
};

struct CloudAccountError {
    QString message;
};

// Asks for the state of the user's cloud account. The completion runs exactly once, on the
// main thread, possibly before accountStatus returns.
class CloudAccountStatusProviding {
public:
    using Result = std::expected<CloudAccountStatus, CloudAccountError>;
    using Completion = std::function<void(Result)>;

    virtual ~CloudAccountStatusProviding() = default;
    virtual void accountStatus(Completion completion) = 0;
};

} // namespace stelvane
