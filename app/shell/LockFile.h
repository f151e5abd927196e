#pragma once

#include <QString>

namespace stelvane {

// An exclusive `flock` on a file, held until the object goes. The file is made owner-only and
// never opened through a link (whoever can write its folder would choose it otherwise); the
// descriptor is closed on exec, so a program the app starts (a relaunch) does not keep the
// lock. The file stays when the lock is let go: removing it would let a copy that opened it
// meanwhile lock a file nobody else sees.
class LockFile {
public:
    enum class Outcome { held, heldByAnother, failed };

    explicit LockFile(QString path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Never waits for another holder.
    Outcome take();

    const QString& path() const { return m_path; }
    // After `failed`: "cannot be opened (Is a directory)" or "cannot be locked (...)".
    const QString& failure() const { return m_failure; }

private:
    QString m_path;
    QString m_failure;
    int m_fd = -1;
};

} // namespace stelvane
