#include "app/update/UpdateFolders.h"

#include "app/update/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace stelvane::UpdateFolders {
namespace {

// Deeper trees than this are not ours to remove; each level holds one descriptor open.
constexpr int maxRemovalDepth = 128;

bool isPrivate(const struct stat& status, uid_t user = ::geteuid())
{
    return S_ISDIR(status.st_mode) && status.st_uid == user && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Gives the item open as a path descriptor the mode. fchmod refuses a path descriptor, so its
// /proc name is used, which reaches the item itself and never a link at its name.
bool setModeThrough(int pathFd, mode_t mode)
{
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    return ::chmod(self.c_str(), mode) == 0;
}

// The root opened as a directory without following a link, when it is private.
Descriptor openPrivateRoot(const QString& root)
{
    Descriptor fd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status{};
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !isPrivate(status)) {
        return Descriptor(-1);
    }
    return fd;
}

// The root opened as a directory without following a link, after giving a folder of the user's
// mode 0700 when it had any other. The folder is judged and changed through one descriptor, so
// a link put at its name meanwhile is never followed; a path descriptor reaches it even when its
// owner may not read it.
std::expected<Descriptor, RootRefusal> openOwnRoot(const QString& root, uid_t user)
{
    const Descriptor handle(::open(QFile::encodeName(root).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status{};
    if (!handle.isOpen() || ::fstat(handle.get(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::unexpected(RootRefusal::unusable);
    }
    if (status.st_uid != user) {
        return std::unexpected(RootRefusal::foreign);
    }
    if ((status.st_mode & 07777) != S_IRWXU && !setModeThrough(handle.get(), S_IRWXU)) {
        return std::unexpected(RootRefusal::unusable);
    }
    Descriptor folder(::openat(handle.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen() || ::fstat(folder.get(), &status) != 0 || !isPrivate(status, user)) {
        return std::unexpected(RootRefusal::unusable);
    }
    return folder;
}

bool isPlainComponent(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

std::optional<Date> creationDateAt(int directoryFd, const char* name)
{
    struct statx status{};
    if (::statx(directoryFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_CTIME, &status)
        != 0) {
        return std::nullopt;
    }
    // Without a birth time the status change stands in, so that such a filesystem does not
    // make every folder look stale.
    const statx_timestamp* time = nullptr;
    if ((status.stx_mask & STATX_BTIME) != 0) {
        time = &status.stx_btime;
    } else if ((status.stx_mask & STATX_CTIME) != 0) {
        time = &status.stx_ctime;
    } else {
        return std::nullopt;
    }
    return Date::fromUnixSeconds(static_cast<double>(time->tv_sec) + static_cast<double>(time->tv_nsec) / 1e9);
}

bool unlinkNonDirectory(int directoryFd, const char* name)
{
    return ::unlinkat(directoryFd, name, 0) == 0 || errno == ENOENT;
}

// A folder its owner may not read cannot be opened to be changed through its descriptor; a
// path descriptor names the directory itself (never a link, thanks to O_NOFOLLOW).
Descriptor openUnreadableFolder(int directoryFd, const char* name, bool mustBeOwn)
{
    const Descriptor handle(::openat(directoryFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status{};
    if (!handle.isOpen() || ::fstat(handle.get(), &status) != 0 || (mustBeOwn && status.st_uid != ::geteuid())) {
        return Descriptor(-1);
    }
    if (!setModeThrough(handle.get(), (status.st_mode & 07777) | S_IRWXU)) {
        return Descriptor(-1);
    }
    return Descriptor(::openat(handle.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The directory `name` opened for emptying without following a link, and given full access for
// its owner when it lacks it (an unpacked archive may). The owner and the mode are judged on
// the descriptor, so an entry swapped for a link after it was looked at is never changed
// through that link. Closed when the entry is no longer a directory, is someone else's while it
// must be our own, or cannot be given that access.
Descriptor openFolderToEmpty(int directoryFd, const char* name, bool mustBeOwn)
{
    Descriptor folder(::openat(directoryFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen() && errno == EACCES) {
        folder = openUnreadableFolder(directoryFd, name, mustBeOwn);
    }
    struct stat status{};
    if (!folder.isOpen() || ::fstat(folder.get(), &status) != 0 || (mustBeOwn && status.st_uid != ::geteuid())) {
        return Descriptor(-1);
    }
    if ((status.st_mode & S_IRWXU) != S_IRWXU && ::fchmod(folder.get(), (status.st_mode & 07777) | S_IRWXU) != 0) {
        return Descriptor(-1);
    }
    return folder;
}

// Removes `name` in the directory without following links: a directory with its contents,
// anything else by unlinking it. A missing entry counts as removed. Nothing is ever changed
// by name but the unlinking, which acts on the entry itself and never on what a link names.
bool removeAt(int directoryFd, const char* name, int depth, bool mustBeOwn)
{
    struct stat status{};
    if (::fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(status.st_mode)) {
        return unlinkNonDirectory(directoryFd, name);
    }
    if (depth > maxRemovalDepth) {
        return false;
    }
    bool removed = true;
    {
        const Descriptor folder = openFolderToEmpty(directoryFd, name, mustBeOwn);
        if (!folder.isOpen()) {
            // Swapped for a link or a file since it was looked at: removed as what it is now.
            if (::fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                return errno == ENOENT;
            }
            return !S_ISDIR(status.st_mode) && unlinkNonDirectory(directoryFd, name);
        }
        const auto names = namesIn(folder.get());
        if (!names) {
            return false;
        }
        for (const std::string& entry : *names) {
            removed = removeAt(folder.get(), entry.c_str(), depth + 1, false) && removed;
        }
    }
    return (::unlinkat(directoryFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && removed;
}

} // namespace

std::optional<QString> defaultRoot()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return std::nullopt;
    }
    return QDir(cache).filePath(QStringLiteral("global.orrowin.stelvane.mac/updates"));
}

bool isPrivateRoot(const QString& root)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(root).constData(), &status) == 0 && isPrivate(status);
}

std::expected<void, RootRefusal> preparePrivateRoot(const QString& root)
{
    return preparePrivateRoot(root, ::geteuid());
}

std::expected<void, RootRefusal> preparePrivateRoot(const QString& root, uid_t user)
{
    if (!QFileInfo(root).isAbsolute()) {
        return std::unexpected(RootRefusal::unusable);
    }
    const QByteArray path = QFile::encodeName(root);
    struct stat status{};
    if (::lstat(path.constData(), &status) != 0) {
        if (errno != ENOENT || !QDir().mkpath(QFileInfo(root).absolutePath())) {
            return std::unexpected(RootRefusal::unusable);
        }
        if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST) {
            return std::unexpected(RootRefusal::unusable);
        }
    }
    if (const auto opened = openOwnRoot(root, user); !opened) {
        return std::unexpected(opened.error());
    }
    return {};
}

QString newDownloadFolderName()
{
    return downloadFolderPrefix.toString() + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool removeEntry(const QString& root, const QString& name)
{
    if (!isPlainComponent(name)) {
        return false;
    }
    const Descriptor rootFd = openPrivateRoot(root);
    return rootFd.isOpen() && removeEntryIn(rootFd.get(), name);
}

bool removeEntryIn(int folderFd, const QString& name)
{
    return isPlainComponent(name) && removeAt(folderFd, QFile::encodeName(name).constData(), 0, true);
}

std::optional<Date> creationDate(const QString& path)
{
    return creationDateAt(AT_FDCWD, QFile::encodeName(path).constData());
}

bool isCreatedSince(const QString& path, Date cutoff)
{
    const auto created = creationDate(path);
    return created && *created >= cutoff;
}

void discard(const QString& file, const QString& root)
{
    const QString folder = QDir::cleanPath(QFileInfo(file).absolutePath());
    const QFileInfo folderInfo(folder);
    if (QDir::cleanPath(folderInfo.absolutePath()) != QDir::cleanPath(QFileInfo(root).absoluteFilePath())
        || !folderInfo.fileName().startsWith(downloadFolderPrefix)) {
        return;
    }
    removeEntry(root, folderInfo.fileName());
}

void cleanUpStaleDownloads(Date cutoff, const QString& root)
{
    const auto opened = openOwnRoot(root, ::geteuid());
    if (!opened) {
        return;
    }
    const Descriptor& rootFd = *opened;
    const std::string prefix = downloadFolderPrefix.toUtf8().toStdString();
    for (const std::string& name : namesIn(rootFd.get()).value_or(std::vector<std::string>{})) {
        if (!name.starts_with(prefix)) {
            continue;
        }
        const auto created = creationDateAt(rootFd.get(), name.c_str());
        if (!created || *created < cutoff) {
            removeAt(rootFd.get(), name.c_str(), 0, true);
        }
    }
}

} // namespace stelvane::UpdateFolders
