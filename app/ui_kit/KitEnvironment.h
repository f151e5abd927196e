#pragma once

#include "shared/ReduceMotion.h"
#include "shared/SymbolRegistry.h"

namespace stelvane {

// What every kit component draws with beyond its palette: the symbols and the reduce-motion
// switch. The composition root builds one for the process (the gallery and the tests build
// their own); components keep a reference, so it outlives them. Colours resolve against each
// widget's palette, which the shell sets from the appearance.
class KitEnvironment {
public:
    KitEnvironment();
    KitEnvironment(const KitEnvironment&) = delete;
    KitEnvironment& operator=(const KitEnvironment&) = delete;

    const SymbolRegistry& symbols() const { return m_symbols; }
    ReduceMotion& reduceMotion() { return m_reduceMotion; }
    const ReduceMotion& reduceMotion() const { return m_reduceMotion; }

private:
    SymbolRegistry m_symbols;
    ReduceMotion m_reduceMotion;
};

} // namespace stelvane
