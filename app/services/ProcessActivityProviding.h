#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace stelvane {

// Asks the system not to throttle the process while it does work the user is waiting on.
class ProcessActivityProviding {
public:
    using Token = quint64;

    virtual ~ProcessActivityProviding() = default;

    // Begins an activity with the platform's option bits and a reason for the user; nothing
    // when the system offers no such facility.
    virtual std::optional<Token> beginActivity(quint64 options, const QString& reason) = 0;
    virtual void endActivity(Token token) = 0;
};

} // namespace stelvane
