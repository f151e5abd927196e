/*
 * Takes a non-blocking flock on a file that is created on demand, and keeps the descriptor open
 * for as long as the lock is held.
 */
#include "app/shell/LockFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace stelvane {

LockFile::LockFile(QString path)
    : m_path(std::move(path))
{
}

LockFile::~LockFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

LockFile::Outcome LockFile::take()
{
    // Taking a lock already held succeeds without opening the file again.
    if (m_fd >= 0) {
        return Outcome::held;
    }
    const auto failed = [this](const char* what, int error) {
        m_failure = QStringLiteral("cannot be %1 (%2)")
                        .arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(error)));
        return Outcome::failed;
    };
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return failed("opened", errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        // Another open descriptor has the lock, which is an expected outcome and sets no failure
        // text.
        if (error == EWOULDBLOCK) {
            return Outcome::heldByAnother;
        }
        return failed("locked", error);
    }
    m_fd = fd;
    return Outcome::held;
}

} // namespace stelvane
