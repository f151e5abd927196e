/*
 * Turns a backup or CSV failure into the two texts a user reads: what went wrong and what to do
 * next. Both methods switch on `kind` without a default and fall through to an empty text for a
 * value outside the enumeration. The underlying failure's own words reach only the suggestion,
 * through `sentence`, whose result ends in a space so that fixed advice can be appended directly.
 */
#include "app/storage/SessionBackupError.h"

#include "app/foundation/RegularFile.h"

namespace stelvane {

namespace {

// A detail as a sentence of its own, however it came (a system's text has no full stop, a
// store's message no capital), so the suggestion that follows reads as a second sentence.
QString sentence(const QString& detail)
{
    QString text = detail.trimmed();
    // An empty detail adds no prefix, not even a space, and must leave before `text[0]` is
    // touched.
    if (text.isEmpty()) {
        return text;
    }
    text[0] = text[0].toUpper();
    if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?')) {
        text += u'.';
    }
    // "disk full" comes out as "Disk full. ", while "Disk full!" keeps its own mark.
    return text + u' ';
}

} // namespace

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
    case Case::tooLarge:
        return QStringLiteral("That file is too large to be a backup.");
    }
    return {};
}

QString SessionBackupError::recoverySuggestion() const
{
    switch (kind) {
    case Case::unreadableFile:
        return sentence(detail) + QStringLiteral("Check the file is still where you left it, then try again.");
    case Case::unsupportedSchemaVersion:
        // Each `arg` fills the lowest marker left, so `found` must come first: 3 and 2 give
        // "version 3; this app reads up to 2".
        return QStringLiteral(
            "The file uses format version %1; this app reads up to %2. Update Stelvane, then import again.")
            .arg(found)
            .arg(supported);
    case Case::writeFailed:
    case Case::exportFailed:
        return sentence(detail) + QStringLiteral("Try a different folder.");
    case Case::saveFailed:
        // The text promises an untouched history, so `saveFailed` suits only failures that leave
        // no session stored.
        return sentence(detail) + QStringLiteral("Your history is exactly as it was before the import.");
    case Case::malformedFile:
        return QStringLiteral("It may have been edited or only partly copied. Try another copy of the backup.");
    case Case::notABackup:
        return QStringLiteral("Choose a file Stelvane exported with Export Backup. Your history is unchanged.");
    case Case::noSessions:
        return QStringLiteral("Nothing was imported, and your history is unchanged.");
    case Case::tooLarge:
        // Here `found` and `supported` are byte counts, made readable before they are inserted.
        return QStringLiteral("The file is %1, and backups Stelvane writes are at most %2. Try another copy of the "
                              "backup.")
            .arg(RegularFile::sizeText(found), RegularFile::sizeText(supported));
    }
    return {};
}

} // namespace stelvane
