#pragma once

#include <sqlite3.h>

#include <unordered_map>

namespace stelvane {

// Keyed by the statement's text, which is a literal: the same text is the same pointer, or at
// worst two entries.
struct StatementShelf {
    StatementShelf() = default;
    StatementShelf(const StatementShelf&) = delete;
    StatementShelf& operator=(const StatementShelf&) = delete;
    ~StatementShelf()
    {
        for (const auto& [text, statement] : statements) {
            sqlite3_finalize(statement);
        }
    }

    std::unordered_map<const char*, sqlite3_stmt*> statements;
};

} // namespace stelvane
