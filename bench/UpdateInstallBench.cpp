// Installing a release-sized bundle (2,000 files, 100 MiB) from its xz archive: the whole
// installation, then each phase on its own (unpacking, checking a bundle, copying it beside
// the running one, the swap).
#include "app/update/ArchiveExtraction.h"
#include "app/update/BundleInfo.h"
#include "app/update/Descriptor.h"
#include "app/update/ToolRunner.h"
#include "app/update/UpdateFolders.h"
#include "app/update/UpdateInstall.h"

#include "bench/ReleaseBundle.h"
#include "tests/support/TestArchive.h"
#include "tests/support/TestSigningKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

using namespace stelvane;
using namespace stelvane::bench;

// Goes into the bundle's information file through infoPlist() and again into the install and
// verifyBundle calls, so the bundle carries the same version the benchmarks ask for.
const QString version = QStringLiteral("2.0.0");

QByteArray infoPlist()
{
    return "<plist><dict><key>CFBundleIdentifier</key><string>" + BundleInfo::applicationIdentifier.toUtf8()
        + "</string><key>CFBundleShortVersionString</key><string>" + version.toUtf8() + "</string></dict></plist>";
}

// A signed release archived as published (xz, at a light level so setting up stays short),
// in its download folder, and a running bundle in a folder of its own. Made once for all the
// benchmarks.
struct Release {
    // Declared first, so it is destroyed last, after the key and the options. The one Release is a
    // static, so the archive and both bundles stay on disk until the program exits.
    QTemporaryDir folder;
    test::TestSigningKey key;
    UpdateInstall::Options options;
    QString download;
    QString archive;
    QString apps;
    QString source;
    bool ready = false;

    Release()
    {
        download = folder.filePath(QStringLiteral("updates"));
        archive = download + QStringLiteral("/Stelvane-2.0.0.tar.xz");
        apps = folder.filePath(QStringLiteral("apps"));
        source = folder.filePath(QStringLiteral("source/Stelvane.app"));
        options.requirement = BundleSignature::builtInRequirement();
        // Only the public key is replaced, by that of the test key; the team identifier stays the
        // built-in one and is what the source is signed with below.
        options.requirement.publicKey = key.publicKey();
        // The chain stops at the first step that fails and leaves `ready` false. Its order
        // matters: the download folder must exist before the archive is written into it, and
        // signing comes before both archiving and copying, so the archive and the bundle in `apps`
        // carry the signature too.
        ready = folder.isValid() && UpdateFolders::preparePrivateRoot(download) && QDir().mkpath(apps)
            && makeReleaseBundle(source, infoPlist(), true)
            && BundleSignature::sign(
                source, key.get(), options.requirement.teamIdentifier, BundleInfo::applicationIdentifier.toString())
            && test::TestArchive(test::TestArchive::Compression::xz, 1).tree(source, "Stelvane.app").writeTo(archive)
            && runTool(QStringLiteral("/bin/cp"),
                {QStringLiteral("-a"), source, apps + QStringLiteral("/Stelvane.app")}, std::chrono::minutes(5));
    }
};

// Built on the first call. The benchmarks reach it through ready() before their loops start, so
// the costly setup stays out of the measured time.
Release& release()
{
    static Release shared;
    return shared;
}

void report(benchmark::State& state)
{
    // Throughput counts the unpacked bundle once per iteration, so three iterations count
    // totalSize three times; the compressed size is a counter of its own.
    state.SetBytesProcessed(state.iterations() * totalSize);
    state.counters["files"] = fileCount;
    state.counters["archive_MiB"] = static_cast<double>(QFileInfo(release().archive).size()) / (1024.0 * 1024.0);
    // Other builds share the machine: the figure is reported with the load it was taken under.
    state.counters["load_1min"] = loadAverage();
}

// A false answer has already marked the benchmark as skipped, so the caller only has to return.
bool ready(benchmark::State& state)
{
    if (!release().ready) {
        state.SkipWithError("cannot make the release");
    }
    return release().ready;
}

void installWhole(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    Release& r = release();
    // Every iteration installs the same archive onto the same path, so later ones replace what the
    // one before left there.
    for (auto _ : state) {
        if (!UpdateInstall::installSynchronously(
                r.archive, version, r.apps + QStringLiteral("/Stelvane.app"), r.options)) {
            state.SkipWithError("the installation failed");
            return;
        }
    }
    report(state);
}

void unpack(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    Release& r = release();
    const QString mount = r.download + QStringLiteral("/mount-bench");
    for (auto _ : state) {
        // Each extraction needs an empty folder. Removing the last one's files and making the
        // folder anew happen with the clock stopped.
        state.PauseTiming();
        UpdateFolders::removeEntry(r.download, QStringLiteral("mount-bench"));
        ::mkdir(QFile::encodeName(mount).constData(), 0700);
        // The extraction is given an open directory rather than a path; O_DIRECTORY makes the open
        // fail if the name is anything but a directory.
        const Descriptor destination(::open(QFile::encodeName(mount).constData(), O_RDONLY | O_DIRECTORY));
        state.ResumeTiming();
        if (!ArchiveExtraction::extractFile(r.archive, destination.get())) {
            state.SkipWithError("the archive was refused");
            return;
        }
    }
    UpdateFolders::removeEntry(r.download, QStringLiteral("mount-bench"));
    report(state);
}

// Information file and signature, as each of the two checks runs them.
void checkBundle(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    Release& r = release();
    for (auto _ : state) {
        // The signature is checked only once the information file has passed, so an iteration that
        // succeeds has paid for both.
        if (!UpdateInstall::verifyBundle(r.source, version)
            || !BundleSignature::verify(r.source, r.options.requirement)) {
            state.SkipWithError("the bundle does not verify");
            return;
        }
    }
    report(state);
}

void copyBeside(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    Release& r = release();
    const QString staged = r.apps + QStringLiteral("/.Stelvane-update-bench.app");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(staged).removeRecursively();
        ::mkdir(QFile::encodeName(staged).constData(), 0700);
        state.ResumeTiming();
        // The folder already exists, so -T is needed: without it cp would put the bundle inside as
        // a Stelvane.app subfolder instead of filling the folder itself. -a keeps modes, times and
        // links.
        if (!runTool(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), QStringLiteral("-T"), r.source, staged},
                UpdateInstall::copyTimeout)) {
            state.SkipWithError("the copy failed");
            return;
        }
    }
    QDir(staged).removeRecursively();
    report(state);
}

void swap(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    Release& r = release();
    const QString other = r.apps + QStringLiteral("/.Stelvane-update-swap.app");
    // RENAME_EXCHANGE needs both names to exist, so an empty folder serves as the partner.
    QDir().mkpath(other);
    const Descriptor folder(::open(QFile::encodeName(r.apps).constData(), O_RDONLY | O_DIRECTORY));
    for (auto _ : state) {
        if (::renameat2(folder.get(), ".Stelvane-update-swap.app", folder.get(), "Stelvane.app", RENAME_EXCHANGE)
            != 0) {
            state.SkipWithError("the exchange failed");
            return;
        }
    }
    // Each exchange flips the two names. After an odd count, say 3, the empty folder sits at
    // Stelvane.app and one more exchange brings the bundle back; after 1000 it is already in
    // place. This must come before the removal below, which would otherwise delete the bundle.
    if (state.iterations() % 2 == 1) {
        ::renameat2(folder.get(), ".Stelvane-update-swap.app", folder.get(), "Stelvane.app", RENAME_EXCHANGE);
    }
    QDir(other).removeRecursively();
}

BENCHMARK(installWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(unpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(checkBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(copyBeside)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(swap)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);

} // namespace
