#pragma once

#include "app/foundation/FileCalls.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <expected>

namespace stelvane {

// A file only its owner may read, put in place in one step. open() makes a temporary file
// beside the target that is owner-only (0600) from the moment it exists, so no other user can
// open it, not even before its first byte; commit() flushes it to disk, renames it over the
// target and flushes the folder, so the new file outlasts a power cut once commit() returns.
// Until then the target stays as it was, and a file that is not committed is removed (a killed
// process leaves it behind: removeLeftovers()). A target that is a link to a regular file is
// replaced at the file it names; a link to anything else is replaced itself.
//
// The new file's mode is then set to exactly 0600, since a narrow umask would leave it without
// the owner's write. A filesystem that keeps no modes (FAT, exFAT) refuses that change: the file
// is as private as that drive allows and is written all the same. Only a failed write or
// replacement fails.
class PrivateFile final : public QIODevice {
    Q_OBJECT

public:
    explicit PrivateFile(QString path, FileCalls calls = {});
    ~PrivateFile() override;
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // WriteOnly, nothing else. False, with errorString(), when the temporary file cannot be made.
    bool open(OpenMode mode) override;
    // Puts the bytes written in place of the target. False, with errorString() and the target as
    // it was, after a failed write or when they cannot be put in place; false too when the
    // folder cannot be flushed after the rename, though the new file is in place by then.
    bool commit();
    // Ends without committing: the temporary file goes.
    void close() override;
    bool isSequential() const override { return true; }
    // The errno of the failure errorString() describes; 0 before any.
    int systemError() const { return m_error; }

    // `bytes` as the whole of a private file at `path`: open, write and commit in one; the
    // failure's description when any of them fails.
    static std::expected<void, QString> save(const QString& path, QByteArrayView bytes, FileCalls calls = {});
    // Removes the temporary files that writes of `path` cut short by a kill left beside it:
    // regular files of this user, named as open() names them (the target's name,
    // ".stelvane-tmp-" and mkstemp's six letters and digits) and readable by nobody else. Links
    // are never followed. The number removed.
    static int removeLeftovers(const QString& path);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Records the failure and its description; every later step then fails.
    void fail(int error);
    void flushFolder();
    void discard();

    QString m_path;
    FileCalls m_calls;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    int m_error = 0;
    bool m_failed = false;
};

} // namespace stelvane
