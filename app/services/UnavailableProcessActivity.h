#pragma once

#include "app/services/ProcessActivityProviding.h"

namespace stelvane {

// For systems that do not throttle background processes this way: there is never an
// activity to hold.
class UnavailableProcessActivity final : public ProcessActivityProviding {
public:
    std::optional<Token> beginActivity(quint64, const QString&) override { return std::nullopt; }
    void endActivity(Token) override { }
};

} // namespace stelvane
