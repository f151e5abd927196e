#include "app/screen_models/HistoryTransferResult.h"

namespace stelvane {

QString HistoryTransferResult::message() const
{
    if (const SessionBackupError* failure = error()) {
        // The failure's own title is the one shown; its detail goes to the suggestion.
        return failure->errorDescription();
    }
    const SessionImportOutcome& done = *outcome();
    if (done.imported > 1) {
        return QString::number(done.imported) + QStringLiteral(" sessions imported");
    }
    if (done.imported == 1) {
        return QStringLiteral("1 session imported");
    }
    if (done.duplicates >= 1 && done.issues.isEmpty()) {
        return QStringLiteral("Nothing new to import");
    }
    return QStringLiteral("No sessions imported");
}

} // namespace stelvane
