#include "app/foundation/PrivateFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <utility>

namespace stelvane {

namespace {

constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

// What open() puts between the target's name and mkstemp's six letters and digits: a name
// nobody gives a copy of their own, so removeLeftovers never takes one for ours.
constexpr const char* temporaryInfix = ".stelvane-tmp-";

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// How a filesystem without modes answers a change of one.
bool refusesModes(int error)
{
    return error == EPERM || error == EOPNOTSUPP;
}

// How a filesystem that cannot flush a folder (some network and FUSE ones) answers.
bool cannotFlushFolders(int error)
{
    return error == EINVAL || error == EOPNOTSUPP;
}

// A link to a regular file is written at that file; a link to anything else (a device, a FIFO)
// is itself replaced, so nothing is ever renamed over what it names.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (QString target = info.canonicalFilePath(); !target.isEmpty() && QFileInfo(target).isFile()) {
            return target;
        }
    }
    return path;
}

} // namespace

PrivateFile::PrivateFile(QString path, FileCalls calls)
    : m_path(std::move(path))
    , m_calls(std::move(calls))
{
}

PrivateFile::~PrivateFile()
{
    discard();
}

bool PrivateFile::open(OpenMode mode)
{
    if (isOpen() || m_fd >= 0 || (mode & (ReadWrite | Append)) != WriteOnly) {
        setErrorString(QStringLiteral("A private file opens once, for writing only."));
        return false;
    }
    m_failed = false;
    m_error = 0;
    m_target = QFile::encodeName(resolved(m_path));
    QByteArray temporary = m_target + temporaryInfix + "XXXXXX";
    // mkostemp creates the file 0600 (less under a narrow umask), never wider.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        setErrorString(describe(m_error));
        return false;
    }
    m_fd = fd;
    m_temporary = std::move(temporary);
    if (m_calls.changeMode(m_fd, ownerOnly) != 0 && !refusesModes(errno)) {
        const int error = errno;
        discard();
        m_error = error;
        setErrorString(describe(error));
        return false;
    }
    // Unbuffered: every write reaches writeData, which reports a full disk at once.
    return QIODevice::open(WriteOnly | Unbuffered);
}

bool PrivateFile::commit()
{
    if (m_fd < 0) {
        if (!m_failed) {
            setErrorString(QStringLiteral("The file is not open."));
        }
        return false;
    }
    if (!m_failed && m_calls.sync(m_fd) != 0) {
        fail(errno);
    }
    // A network filesystem may report a failed write only when the file is closed.
    if (::close(std::exchange(m_fd, -1)) != 0 && !m_failed) {
        fail(errno);
    }
    if (!m_failed) {
        if (m_calls.rename(m_temporary.constData(), m_target.constData()) != 0) {
            fail(errno);
        } else {
            m_temporary.clear();
            // The new name lives in the folder: until the folder is on the disk too, a power cut
            // can bring the old file back.
            flushFolder();
        }
    }
    if (m_failed) {
        // Closing the device clears its error text.
        const QString error = errorString();
        discard();
        setErrorString(error);
        return false;
    }
    QIODevice::close();
    return true;
}

void PrivateFile::flushFolder()
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return;
    }
    if (m_calls.sync(fd) != 0 && !cannotFlushFolders(errno)) {
        fail(errno);
    }
    ::close(fd);
}

void PrivateFile::close()
{
    discard();
}

std::expected<void, QString> PrivateFile::save(const QString& path, QByteArrayView bytes, FileCalls calls)
{
    PrivateFile file(path, std::move(calls));
    if (!file.open(WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit()) {
        return std::unexpected(file.errorString());
    }
    return {};
}

qint64 PrivateFile::readData(char* data, qint64 maxSize)
{
    static_cast<void>(data);
    static_cast<void>(maxSize);
    return -1;
}

qint64 PrivateFile::writeData(const char* data, qint64 size)
{
    if (m_failed || m_fd < 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t step = m_calls.write(m_fd, data + done, static_cast<size_t>(size - done));
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            // A write that makes no progress is a full disk by another name.
            fail(step < 0 ? errno : ENOSPC);
            return -1;
        }
        done += step;
    }
    return size;
}

void PrivateFile::fail(int error)
{
    m_failed = true;
    m_error = error;
    setErrorString(describe(error));
}

int PrivateFile::removeLeftovers(const QString& path)
{
    const QFileInfo target(resolved(path));
    const QByteArray prefix = QFile::encodeName(target.fileName()) + temporaryInfix;
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return 0;
    }
    // fdopendir takes the descriptor over; unlinkat below needs one of its own.
    const int listing = ::dup(folder);
    DIR* directory = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!directory) {
        if (listing >= 0) {
            ::close(listing);
        }
        ::close(folder);
        return 0;
    }
    // mkstemp's suffix is six letters and digits. Earlier builds named their temporary files
    // "<target>.XXXXXX", which nothing tells apart from a copy made by hand ("settings.conf.Saved1",
    // 0600 like the file it copies), so those are left where they are.
    const auto isSuffix = [](QByteArrayView suffix) {
        const auto isAlnum
            = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
        return suffix.size() == 6 && std::ranges::all_of(suffix, isAlnum);
    };
    int removed = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(prefix) || !isSuffix(name.sliced(prefix.size()))) {
            continue;
        }
        struct stat status{};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
            && status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0
            && ::unlinkat(folder, entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    ::closedir(directory);
    ::close(folder);
    return removed;
}

void PrivateFile::discard()
{
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    if (isOpen()) {
        QIODevice::close();
    }
}

} // namespace stelvane
