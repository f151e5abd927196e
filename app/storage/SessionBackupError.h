#pragma once

#include <QString>

#include <utility>

namespace stelvane {

// The failure of a backup export, a backup import or a CSV export, with the texts the user sees.
// `detail` is the underlying failure's own description for the cases that carry one; `found`
// and `supported` are the schema versions of unsupportedSchemaVersion, and the file's size and
// the size limit in bytes of tooLarge.
struct SessionBackupError {
    enum class Case {
        unreadableFile,
        unsupportedSchemaVersion,
        writeFailed,
        saveFailed,
        exportFailed,
        malformedFile,
        notABackup,
        noSessions,
        tooLarge,
    };

    Case kind = Case::malformedFile;
    QString detail;
    qint64 found = 0;
    qint64 supported = 0;

    static SessionBackupError unreadableFile(QString detail) { return {Case::unreadableFile, std::move(detail)}; }
    static SessionBackupError unsupportedSchemaVersion(qint64 found, qint64 supported)
    {
        return {Case::unsupportedSchemaVersion, {}, found, supported};
    }
    static SessionBackupError writeFailed(QString detail) { return {Case::writeFailed, std::move(detail)}; }
    static SessionBackupError saveFailed(QString detail) { return {Case::saveFailed, std::move(detail)}; }
    static SessionBackupError exportFailed(QString detail) { return {Case::exportFailed, std::move(detail)}; }
    static SessionBackupError malformedFile() { return {Case::malformedFile, {}}; }
    static SessionBackupError notABackup() { return {Case::notABackup, {}}; }
    static SessionBackupError noSessions() { return {Case::noSessions, {}}; }
    static SessionBackupError tooLarge(qint64 size, qint64 limit) { return {Case::tooLarge, {}, size, limit}; }

    // The short sentence that names what went wrong.
    QString errorDescription() const;
    // What the user can do about it; the carried detail comes first, as a sentence of its own.
    QString recoverySuggestion() const;

    friend bool operator==(const SessionBackupError&, const SessionBackupError&) = default;
};

} // namespace stelvane
