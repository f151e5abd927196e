#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <expected>
#include <memory>

namespace stelvane {

// Reading a file that comes from outside (a settings file, a backup, a recording) without
// waiting on it or letting it take unbounded memory. The path is opened without blocking, so a
// FIFO with no writer or a device answers at once; only a regular file is accepted (links are
// followed to it); and no more than the size limit plus one byte is ever read, so a file that
// grows, or a /proc file that reports no size, cannot run past it.
class RegularFile {
public:
    // Why a file was not read. `error` is the errno of a failed call; `size` is the size found
    // for tooLarge (at least the limit plus one).
    struct Failure {
        enum class Cause { missing, cannotOpen, folder, notRegular, tooLarge, readError };

        Cause cause = Cause::cannotOpen;
        int error = 0;
        qint64 size = 0;

        // One sentence with its full stop: "No such file or directory.", "It is a folder, not
        // a file.", "It is larger than 1 MiB."; `limit` is what tooLarge names.
        QString description(qint64 limit) const;

        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // The file opened for reading, for a caller that streams it; its size was within the
    // limit when it was opened.
    static std::expected<std::unique_ptr<QFile>, Failure> open(const QString& path, qint64 sizeLimit);
    // The whole file, at most `sizeLimit` bytes. `spareCapacity` bytes are reserved past the
    // end of the buffer (a parser that reads ahead uses them), and a large buffer is offered
    // huge pages.
    static std::expected<QByteArray, Failure> read(const QString& path, qint64 sizeLimit, qsizetype spareCapacity = 0);
    // The same for a descriptor the caller opened (with O_NONBLOCK when it may not be a file);
    // read from its current position. The descriptor stays open.
    static std::expected<QByteArray, Failure> read(int fd, qint64 sizeLimit, qsizetype spareCapacity = 0);

    // A size as the messages about files give it: "512 bytes", "1 MiB", "1.5 GiB", rounded up
    // to one decimal, so a file just over a limit never reads as equal to it.
    static QString sizeText(qint64 bytes);
};

} // namespace stelvane
