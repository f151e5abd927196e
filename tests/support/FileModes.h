#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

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

// Makes the folder at path (parents as needed) and gives it exactly mode.
inline bool makeFolderWithMode(const QString& path, unsigned mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// The same, then hands the folder to the unprivileged "nobody" account, which only root may do.
inline bool makeFolderOfNobody(const QString& path, unsigned mode)
{
    return makeFolderWithMode(path, mode) && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

// True, after saying so, when the case `name` needs root and this process is not root.
inline bool skipsWithoutRoot(const char* name, bool needsRoot)
{
    if (!needsRoot || ::geteuid() == 0) {
        return false;
    }
    std::printf("skipping \"%s\": changing a folder's owner needs root\n", name);
    return true;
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
