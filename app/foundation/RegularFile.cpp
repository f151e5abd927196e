/*
 * Opens a path once and does all checks and reads on that descriptor, so the file whose kind and
 * size were checked is the one read, even if the path is renamed meanwhile. Both ways in by path
 * share the opening and checking helpers; one then hands the descriptor to a QFile, the other
 * reads everything into a buffer and closes it. Each step reports trouble as a Failure, which
 * keeps the errno until description() turns it into a sentence.
 */
#include "app/foundation/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {

namespace {

using Failure = RegularFile::Failure;

Failure failure(Failure::Cause cause, int error = 0, qint64 size = 0)
{
    return Failure{.cause = cause, .error = error, .size = size};
}

// The kind and size of what fd names, as a failure when it is not a regular file of at most
// `limit` bytes.
std::expected<qint64, Failure> checkedSize(int fd, qint64 limit)
{
    struct stat status{};
    if (::fstat(fd, &status) != 0) {
        return std::unexpected(failure(Failure::Cause::readError, errno));
    }
    if (S_ISDIR(status.st_mode)) {
        return std::unexpected(failure(Failure::Cause::folder));
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(failure(Failure::Cause::notRegular));
    }
    // The limit itself is allowed: with a limit of 1024, a file of 1024 bytes passes and one of
    // 1025 does not.
    if (status.st_size > limit) {
        return std::unexpected(failure(Failure::Cause::tooLarge, 0, status.st_size));
    }
    return status.st_size;
}

std::expected<int, Failure> openWithoutWaiting(const QString& path)
{
    // O_NOCTTY keeps a terminal named by the path from becoming the process's controlling
    // terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist there and
        // counts as missing too.
        return std::unexpected(
            failure(error == ENOENT || error == ENOTDIR ? Failure::Cause::missing : Failure::Cause::cannotOpen, error));
    }
    return fd;
}

// A large buffer filled page by page costs more than the read: its whole 2 MiB blocks are
// offered to the kernel as huge pages. Only advice; without it the buffer works the same.
void adviseHugePages(QByteArray& buffer)
{
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
    // The start rounds up and the end rounds down to a 2 MiB boundary: a buffer from 3 to 9 MiB
    // gives 4 to 8 MiB. A small buffer may hold no whole block, and the unsigned difference would
    // then wrap without the check below.
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (begin + static_cast<std::uintptr_t>(buffer.capacity())) & ~(huge - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

ssize_t readSome(int fd, char* into, qint64 size)
{
    // A signal that interrupts the read before any byte arrives is no failure, so the call is
    // repeated.
    for (;;) {
        const ssize_t got = ::read(fd, into, static_cast<size_t>(size));
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

} // namespace

QString RegularFile::Failure::description(qint64 limit) const
{
    switch (cause) {
    case Cause::folder:
        return QStringLiteral("It is a folder, not a file.");
    case Cause::notRegular:
        return QStringLiteral("It is not an ordinary file.");
    case Cause::tooLarge:
        return QStringLiteral("It is larger than %1.").arg(sizeText(limit));
    case Cause::missing:
    case Cause::cannotOpen:
    case Cause::readError:
        break;
    }
    // The causes left all carry an errno, whose system text lacks the full stop.
    return QString::fromLocal8Bit(std::strerror(error)) + u'.';
}

std::expected<std::unique_ptr<QFile>, RegularFile::Failure> RegularFile::open(const QString& path, qint64 sizeLimit)
{
    const auto fd = openWithoutWaiting(path);
    if (!fd) {
        return std::unexpected(fd.error());
    }
    if (const auto size = checkedSize(*fd, sizeLimit); !size) {
        ::close(*fd);
        return std::unexpected(size.error());
    }
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile owns the descriptor once this succeeds; until then each
    // failing path closes it here.
    if (!file->open(*fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*fd);
        // QFile gives no errno here, so a fixed one supplies the text for description().
        return std::unexpected(failure(Failure::Cause::cannotOpen, EBADF));
    }
    return file;
}

std::expected<QByteArray, RegularFile::Failure> RegularFile::read(
    const QString& path, qint64 sizeLimit, qsizetype spareCapacity)
{
    const auto fd = openWithoutWaiting(path);
    if (!fd) {
        return std::unexpected(fd.error());
    }
    auto content = read(*fd, sizeLimit, spareCapacity);
    ::close(*fd);
    return content;
}

std::expected<QByteArray, RegularFile::Failure> RegularFile::read(int fd, qint64 sizeLimit, qsizetype spareCapacity)
{
    const auto size = checkedSize(fd, sizeLimit);
    if (!size) {
        return std::unexpected(size.error());
    }
    // The size is only a hint: it may change while the file is read, or be 0 (/proc). The
    // buffer is reserved for it and filled in place; it grows only for a file that turns out
    // longer, which a small probe read tells without growing it at the end.
    const qint64 wanted = sizeLimit + 1;
    constexpr qint64 chunk = 1 << 20;
    QByteArray data;
    data.reserve(std::min(*size, wanted) + spareCapacity);
    adviseHugePages(data);
    while (data.size() < wanted) {
        const qint64 room = data.capacity() - data.size() - spareCapacity;
        const qsizetype before = data.size();
        // The reserved room is used up, which is usual at the end of a file: the probe then reads
        // 0 bytes and the buffer never grows. Bytes that do arrive are appended, and the loop goes
        // on.
        if (room <= 0) {
            char probe[4096];
            const ssize_t got = readSome(fd, probe, std::min<qint64>(sizeof probe, wanted - before));
            if (got < 0) {
                return std::unexpected(failure(Failure::Cause::readError, errno));
            }
            if (got == 0) {
                break;
            }
            data.append(probe, got);
            continue;
        }
        const qint64 step = std::min({chunk, room, wanted - before});
        data.resize(before + step);
        const ssize_t got = readSome(fd, data.data() + before, step);
        if (got < 0) {
            return std::unexpected(failure(Failure::Cause::readError, errno));
        }
        // Cuts off the part of the step the read did not fill, so a short read leaves no stray
        // bytes and the next one continues right after it.
        data.resize(before + got);
        if (got == 0) {
            break;
        }
    }
    if (data.size() > sizeLimit) {
        // A file that grew while being read may have had a small size at first, so the larger of
        // that and the bytes read is reported.
        return std::unexpected(failure(Failure::Cause::tooLarge, 0, std::max<qint64>(*size, data.size())));
    }
    return data;
}

QString RegularFile::sizeText(qint64 bytes)
{
    if (bytes < 1024) {
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    }
    static constexpr const char16_t* units[] = {u"KiB", u"MiB", u"GiB", u"TiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    for (value /= 1024.0; value >= 1024.0 && unit + 1 < std::size(units); value /= 1024.0) {
        ++unit;
    }
    // One byte over 1 MiB is about 10.00001 tenths, which rounds up to 11 and shows as "1.1 MiB";
    // exactly 1 MiB gives 10 and drops the decimal.
    const double tenths = std::ceil(value * 10.0);
    const QString number = std::fmod(tenths, 10.0) == 0.0 ? QString::number(tenths / 10.0, 'f', 0)
                                                          : QString::number(tenths / 10.0, 'f', 1);
    return number + u' ' + QString::fromUtf16(units[unit]);
}

} // namespace stelvane
