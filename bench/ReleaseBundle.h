#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <random>

namespace stelvane::bench {

// A release-sized bundle: 2,000 files and 100 MiB in 40 folders, most of the bytes in a few
// large programs and libraries, the rest in many small resources, and a few library links.
constexpr int folderCount = 40;
constexpr int filesPerFolder = 50;
constexpr int fileCount = folderCount * filesPerFolder;
constexpr qint64 largeFileSize = 4 * 1024 * 1024;
constexpr int largeFileCount = 20;
constexpr qint64 totalSize = 100 * 1024 * 1024;
constexpr qint64 smallFileSize = (totalSize - largeFileCount * largeFileSize) / (fileCount - largeFileCount);

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes that compress about as well as programs do: a random first half, a repeated second.
inline QByteArray releaseLikeBytes(qint64 size, std::mt19937& random)
{
    QByteArray bytes(size, 'x');
    for (qint64 index = 0; index < size / 2; ++index) {
        bytes[index] = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// Writes the bundle with the given information file; compressible makes the content
// release-like rather than one repeated byte.
inline bool makeReleaseBundle(const QString& bundle, const QByteArray& infoPlist, bool compressible = false)
{
    std::mt19937 random(2026);
    QByteArray large = compressible ? releaseLikeBytes(largeFileSize, random) : QByteArray(largeFileSize, 'x');
    QByteArray small = compressible ? releaseLikeBytes(smallFileSize, random) : QByteArray(smallFileSize, 'y');
    int written = 0;
    for (int folder = 0; folder < folderCount; ++folder) {
        const QString path = QStringLiteral("%1/share/part%2").arg(bundle).arg(folder);
        if (!QDir().mkpath(path)) {
            return false;
        }
        for (int index = 0; index < filesPerFolder; ++index, ++written) {
            // Each file differs, so no two hashes share work.
            QByteArray& bytes = written < largeFileCount ? large : small;
            bytes[0] = static_cast<char>(written & 0xff);
            bytes[1] = static_cast<char>(written >> 8);
            if (!writeFile(QStringLiteral("%1/file%2").arg(path).arg(index), bytes)) {
                return false;
            }
        }
        if (!QFile::link(QStringLiteral("file0"), QStringLiteral("%1/link").arg(path))) {
            return false;
        }
    }
    return QDir().mkpath(bundle + QStringLiteral("/Contents"))
        && writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist);
}

inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace stelvane::bench
