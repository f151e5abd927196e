#include "app/update/BundleSignature.h"

#include "tests/support/TestSigningKey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace stelvane;

// A release-sized bundle: 2,000 files and 100 MiB in 40 folders, most of the bytes in a few
// large programs and libraries, the rest in many small resources, and a few library links.
constexpr int folderCount = 40;
constexpr int filesPerFolder = 50;
constexpr qint64 largeFileSize = 4 * 1024 * 1024;
constexpr int largeFileCount = 20;
constexpr qint64 totalSize = 100 * 1024 * 1024;
constexpr qint64 smallFileSize
    = (totalSize - largeFileCount * largeFileSize) / (folderCount * filesPerFolder - largeFileCount);

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeBundle(const QString& bundle)
{
    QByteArray large(largeFileSize, 'x');
    QByteArray small(smallFileSize, 'y');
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
        && writeFile(bundle + QStringLiteral("/Contents/Info.plist"), "<plist><dict/></plist>");
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

void verifyBundle(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString bundle = folder.filePath(QStringLiteral("Stelvane.app"));
    const test::TestSigningKey key;
    auto requirement = BundleSignature::builtInRequirement();
    requirement.publicKey = key.publicKey();
    if (!folder.isValid() || !makeBundle(bundle)
        || !BundleSignature::sign(bundle, key.get(), requirement.teamIdentifier, requirement.bundleIdentifier)) {
        state.SkipWithError("cannot make the bundle");
        return;
    }
    for (auto _ : state) {
        if (!BundleSignature::check(bundle, requirement)) {
            state.SkipWithError("the bundle does not verify");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * totalSize);
    state.counters["files"] = folderCount * filesPerFolder;
    // Other builds share the machine: the figure is reported with the load it was taken under.
    state.counters["load_1min"] = loadAverage();
}

BENCHMARK(verifyBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
