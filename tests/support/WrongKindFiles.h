#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace stelvane::test {

// What may stand where a reader expects a file of at most `limit` bytes, each made at `path`:
// a reader must turn every one away at once, without waiting on it or reading it whole.
struct WrongKindFile {
    const char* name;
    std::function<bool(const QString& path, qint64 limit)> make;
};

inline std::vector<WrongKindFile> wrongKindFiles()
{
    return {
        // Opening one for reading waits for a writer, unless it is opened without blocking.
        {"a FIFO",
            [](const QString& path, qint64) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        // Endless: a reader without a limit runs out of memory.
        {"a link to /dev/zero",
            [](const QString& path, qint64) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
        {"a folder", [](const QString& path, qint64) { return QDir().mkdir(path); }},
        // Sparse, so it costs no disk.
        {"a file one byte over the limit",
            [](const QString& path, qint64 limit) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.resize(limit + 1);
            }},
    };
}

} // namespace stelvane::test
