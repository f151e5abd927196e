#pragma once

#include <QString>

namespace stelvane {

// A failure of the session store: what went wrong, in words fit for a log line. `sqliteCode`
// is the SQLite result code when SQLite reported it, otherwise 0.
struct StoreError {
    QString message;
    int sqliteCode = 0;

    friend bool operator==(const StoreError&, const StoreError&) = default;
};

} // namespace stelvane
