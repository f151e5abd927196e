#pragma once

#include <QString>

#include <expected>

namespace stelvane {

struct LoginItemError {
    QString message;
    friend bool operator==(const LoginItemError&, const LoginItemError&) = default;
};

// The platform's record of the app as a login item. Status values: 0 not registered,
// 1 enabled, 2 awaiting the user's approval, 3 not found; anything else is unknown.
class LoginItemRegistry {
public:
    virtual ~LoginItemRegistry() = default;

    virtual int status() const = 0;
    virtual std::expected<void, LoginItemError> registerItem() = 0;
    virtual std::expected<void, LoginItemError> unregisterItem() = 0;
    // Brings an item of this program that an earlier build registered differently up to date,
    // and one whose program moved to the program's new place; an item that is current, that
    // the user changed, that is switched off or that is another program's is left alone.
    virtual std::expected<void, LoginItemError> renewItem() = 0;
    virtual void openSystemSettings() = 0;
};

} // namespace stelvane
