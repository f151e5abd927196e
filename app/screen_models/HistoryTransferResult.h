#pragma once

#include "app/storage/SessionBackupError.h"
#include "app/storage/SessionImportOutcome.h"

#include <QString>

#include <variant>

namespace stelvane {

// How the last export or import of the history ended: an import's outcome, or the failure of
// any transfer.
struct HistoryTransferResult {
    std::variant<SessionImportOutcome, SessionBackupError> value;

    static HistoryTransferResult imported(SessionImportOutcome outcome) { return {std::move(outcome)}; }
    static HistoryTransferResult failed(SessionBackupError error) { return {std::move(error)}; }

    const SessionImportOutcome* outcome() const { return std::get_if<SessionImportOutcome>(&value); }
    const SessionBackupError* error() const { return std::get_if<SessionBackupError>(&value); }

    // The one-line title of the result: "3 sessions imported", "Nothing new to import",
    // "That isn't a Stelvane backup." and the like. An error's detail stays out of it.
    QString message() const;

    friend bool operator==(const HistoryTransferResult&, const HistoryTransferResult&) = default;
};

} // namespace stelvane
