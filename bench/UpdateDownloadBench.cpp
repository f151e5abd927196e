#include "app/update/UpdateDownload.h"
#include "app/update/UpdateFolders.h"
#include "app/update/UpdateNetwork.h"
#include "bench/CoreApplication.h"
#include "tests/support/TestAuthority.h"
#include "tests/support/TestHttpsServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace stelvane;

// The release size the download accepts at most, sent as 200 copies of one MiB.
constexpr qsizetype pieceSize = 1024 * 1024;
constexpr qint64 pieces = UpdateDownload::sizeLimit / pieceSize;

QByteArray piece()
{
    QByteArray bytes(pieceSize, Qt::Uninitialized);
    quint32 state = 0x9E3779B9U;
    for (char& byte : bytes) {
        state = state * 1664525U + 1013904223U;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The digest of the whole release, computed piece by piece.
QString releaseDigest(const QByteArray& onePiece)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 i = 0; i < pieces; ++i) {
        hash.addData(onePiece);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// A number from /proc: the field after `key` in the file, or -1.
double procField(const char* path, const QByteArray& key)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray text = file.readAll();
    const qsizetype at = key.isEmpty() ? 0 : text.indexOf(key);
    if (at < 0) {
        return -1;
    }
    const QList<QByteArray> words = text.mid(at + key.size()).simplified().split(' ');
    bool ok = false;
    const double value = words.value(0).toDouble(&ok);
    return ok ? value : -1;
}

// Other builds share the machine: every figure is reported with the load it was taken under.
void reportLoad(benchmark::State& state)
{
    state.counters["load_1min"] = procField("/proc/loadavg", {});
}

double residentMiB()
{
    return procField("/proc/self/status", "VmRSS:") / 1024.0;
}

double peakResidentMiB()
{
    return procField("/proc/self/status", "VmHWM:") / 1024.0;
}

void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        clearRefs.write("5");
    }
}

// SHA-256 of a 200 MiB file in 1 MiB reads (budget: under 1 s).
void hashRelease(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("release"));
    const QByteArray onePiece = piece();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the release");
            return;
        }
        for (qint64 i = 0; i < pieces; ++i) {
            file.write(onePiece);
        }
    }
    const QString expected = releaseDigest(onePiece);
    for (auto _ : state) {
        const auto digest = UpdateDownload::sha256OfFile(path);
        if (digest != expected) {
            state.SkipWithError("wrong digest");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * pieces * pieceSize);
    reportLoad(state);
}
BENCHMARK(hashRelease)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A 200 MiB release from the loopback HTTPS server to a verified file: the transfer, the
// writing and the hash. The resident memory it adds is the process's peak during the download
// over its resident memory before (budget: under 8 MiB; the body never sits in memory).
void downloadRelease(benchmark::State& state)
{
    bench::coreApplication("bench_update_download");
    const auto authority = test::TestAuthority::make();
    if (!authority) {
        state.SkipWithError("no test authority");
        return;
    }
    test::TestHttpsServer server(authority->serverConfiguration());
    if (!server.listen()) {
        state.SkipWithError("the server does not listen");
        return;
    }
    const QByteArray onePiece = piece();
    server.serve("/downloads/Stelvane-1.2.0.tar.xz", test::TestResponse{200, onePiece, true, {}, std::nullopt, pieces});
    QTemporaryDir folder;
    UpdateDownload::Options options;
    options.session = UpdateNetwork::downloadSessionOptions(
        authority->clientConfiguration(), UpdateEndpoint{QStringLiteral("127.0.0.1"), server.port()});
    options.root = folder.filePath(QStringLiteral("updates"));
    UpdateManifest manifest;
    manifest.version = QStringLiteral("1.2.0");
    manifest.url = QUrl(QStringLiteral("https://127.0.0.1:%1/downloads/Stelvane-1.2.0.tar.xz").arg(server.port()));
    manifest.sha256 = releaseDigest(onePiece);

    double addedMiB = 0;
    for (auto _ : state) {
        const double before = residentMiB();
        resetPeakResident();
        std::optional<UpdateDownload::Result> result;
        QObject context;
        UpdateDownload::download(manifest, options, &context, [&](UpdateDownload::Result answer) { result = answer; });
        const QDeadlineTimer deadline(std::chrono::minutes(5));
        while (!result && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        addedMiB = std::max(addedMiB, peakResidentMiB() - before);
        if (!result || !*result) {
            state.SkipWithError("the download failed");
            return;
        }
        state.PauseTiming();
        UpdateFolders::discard(**result, options.root);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * pieces * pieceSize);
    state.counters["added_resident_MiB"] = addedMiB;
    reportLoad(state);
}
BENCHMARK(downloadRelease)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
