#include "app/storage/SessionBackupError.h"

namespace stelvane {

QString SessionBackupError::errorDescription() const
{
    switch (kind) {
    case Case::unreadableFile:
        return QStringLiteral("That file couldn't be opened.");
    case Case::unsupportedSchemaVersion:
        return QStringLiteral("That backup is newer than this version of Stelvane.");
    case Case::writeFailed:
        return QStringLiteral("The backup couldn't be saved.");
    case Case::saveFailed:
        return QStringLiteral("The sessions couldn't be saved.");
    case Case::exportFailed:
        return QStringLiteral("The CSV file couldn't be saved.");
    case Case::malformedFile:
        return QStringLiteral("That file isn't readable as a backup.");
    case Case::notABackup:
        return QStringLiteral("That isn't a Stelvane backup.");
    case Case::noSessions:
        return QStringLiteral("That backup has no sessions in it.");
    }
    return {};
}

QString SessionBackupError::recoverySuggestion() const
{
    // The detail carries no trailing space; each suffix brings its own.
    switch (kind) {
    case Case::unreadableFile:
        return detail + QStringLiteral(" Check the file is still where you left it, then try again.");
    case Case::unsupportedSchemaVersion:
        return QStringLiteral(
            "The file uses format version %1; this app reads up to %2. Update Stelvane, then import again.")
            .arg(found)
            .arg(supported);
    case Case::writeFailed:
    case Case::exportFailed:
        return detail + QStringLiteral(" Try a different folder.");
    case Case::saveFailed:
        return detail + QStringLiteral(" Your history is exactly as it was before the import.");
    case Case::malformedFile:
        return QStringLiteral("It may have been edited or only partly copied. Try another copy of the backup.");
    case Case::notABackup:
        return QStringLiteral("Choose a file Stelvane exported with Export Backup. Your history is unchanged.");
    case Case::noSessions:
        return QStringLiteral("Nothing was imported, and your history is unchanged.");
    }
    return {};
}

} // namespace stelvane
