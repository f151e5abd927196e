#pragma once

#include "shared/ColorSchemeSource.h"

namespace stelvane::test {

// A desktop whose colour-scheme preference the test sets.
class FakeDesktop : public ColorSchemeSource {
public:
    std::optional<ColorScheme> preferredScheme() const override { return scheme; }
    void set(std::optional<ColorScheme> value)
    {
        scheme = value;
        Q_EMIT preferredSchemeChanged();
    }
    std::optional<ColorScheme> scheme;
};

} // namespace stelvane::test
