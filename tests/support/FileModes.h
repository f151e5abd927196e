#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace stelvane::test {

// The permission bits of a file or folder (0777 mask); -1 when it does not exist.
inline int permissionBits(const QString& path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return -1;
    }
    return static_cast<int>(status.st_mode & 0777);
}

// Sets the process's umask while it exists, as a login shell usually has it (022).
class ScopedUmask {
public:
    explicit ScopedUmask(unsigned mask = 022)
        : m_previous(::umask(static_cast<mode_t>(mask)))
    {
    }
    ~ScopedUmask() { ::umask(static_cast<mode_t>(m_previous)); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    unsigned m_previous;
};

} // namespace stelvane::test
