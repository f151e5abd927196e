#include "app/foundation/PrivateFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <utility>

namespace stelvane {

namespace {

constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// How a filesystem without modes answers a change of one.
bool refusesModes(int error)
{
    return error == EPERM || error == EOPNOTSUPP;
}

QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (QString target = info.canonicalFilePath(); !target.isEmpty()) {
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
    m_target = QFile::encodeName(resolved(m_path));
    QByteArray temporary = m_target + ".XXXXXX";
    // mkostemp creates the file 0600 (less under a narrow umask), never wider.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        setErrorString(describe(errno));
        return false;
    }
    m_fd = fd;
    m_temporary = std::move(temporary);
    if (m_calls.changeMode(m_fd, ownerOnly) != 0 && !refusesModes(errno)) {
        const int error = errno;
        discard();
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
    if (!m_failed && ::fsync(m_fd) != 0) {
        fail(errno);
    }
    // A network filesystem may report a failed write only when the file is closed.
    if (::close(std::exchange(m_fd, -1)) != 0 && !m_failed) {
        fail(errno);
    }
    if (!m_failed && m_calls.rename(m_temporary.constData(), m_target.constData()) != 0) {
        fail(errno);
    }
    if (m_failed) {
        // Closing the device clears its error text.
        const QString error = errorString();
        discard();
        setErrorString(error);
        return false;
    }
    m_temporary.clear();
    QIODevice::close();
    return true;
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
    setErrorString(describe(error));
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
