#include "app/foundation/Calendar.h"
#include "app/foundation/CalendarSource.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/model/SessionSample.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionBackupTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace stelvane;

namespace {

constexpr int sessionCount = 2'000;
constexpr int pointsPerSeries = 600;
constexpr Date firstStart{760'000'000.0};

Calendar berlinCalendar()
{
    return Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("de_DE")));
}

// A full series with the digits a real recording has: every number needs all 17 of them.
QByteArray seriesOf600Points(int seed)
{
    QList<SessionSample> samples;
    for (int i = 0; i < pointsPerSeries; ++i) {
        const double pitch = 12.0 + 9.0 * std::sin(i * 0.1 + seed);
        samples.append(SessionSample{5.0 * (i + 1), pitch, 5.4 + 0.3 * std::fabs(pitch)});
    }
    return SessionSample::encodeSeries(samples).value();
}

PostureSession sessionNumber(int i)
{
    // Sub-millisecond dates, as the wall clock gives them.
    const Date start = firstStart.addingSeconds(i * 86'400.0 / 3 + 0.123456);
    return PostureSession{.id = QUuid::createUuid(),
        .startDate = start,
        .endDate = start.addingSeconds(3000.000789),
        .goodPostureDuration = 2400.25,
        .poorPostureDuration = 599.5,
        .warningCount = 12,
        .longestGoodStreak = 900.0,
        .longestPoorStreak = 120.0,
        .averagePitchDelta = 0.2 + i * 1e-6,
        .averageNeckLoadKg = 9.5,
        .sampleSeriesData = seriesOf600Points(i),
        .breaksTaken = 1};
}

// Two thousand sessions of fifty minutes with full series, stored once per run, and their
// backup written beside the store.
struct Fixture {
    QTemporaryDir folder;
    QString storePath = folder.filePath(QStringLiteral("Stelvane.store"));
    QString backupPath = folder.filePath(QStringLiteral("Stelvane-Backup.stelvanebackup"));

    Fixture()
    {
        auto container = ModelContainer::open(ModelConfiguration::local(storePath)).value();
        for (int i = 0; i < sessionCount; ++i) {
            container->mainContext().insert(sessionNumber(i));
            if ((i + 1) % 500 == 0 && !container->mainContext().save()) {
                std::abort();
            }
        }
        VirtualScheduler clock{firstStart};
        HistoryStore history{container->mainContext(), clock, berlinCalendar()};
        if (!SessionBackupTransfer::exportFile(history, backupPath, firstStart, QStringLiteral("0.1.0"))) {
            std::abort();
        }
    }

    static Fixture& shared()
    {
        static Fixture fixture;
        return fixture;
    }
};

struct OpenHistory {
    explicit OpenHistory(const QString& path)
        : container(ModelContainer::open(ModelConfiguration::local(path)).value())
    {
    }

    std::unique_ptr<ModelContainer> container;
    VirtualScheduler clock{firstStart};
    HistoryStore history{container->mainContext(), clock, berlinCalendar()};
};

// The process's peak resident memory is reset before each benchmark so that its counter shows
// that benchmark's own peak (the fixture stays resident and is part of it).
void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        clearRefs.write("5");
    }
}

double peakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The whole history read from the store, encoded and written to a file.
void exportBackup(benchmark::State& state)
{
    Fixture& fixture = Fixture::shared();
    OpenHistory open(fixture.storePath);
    const QString target = fixture.folder.filePath(QStringLiteral("export.stelvanebackup"));
    resetPeakMemory();
    for (auto _ : state) {
        if (!SessionBackupTransfer::exportFile(open.history, target, open.clock.now(), QStringLiteral("0.1.0"))) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["file_MB"] = static_cast<double>(QFile(target).size()) / 1e6;
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(exportBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reading the backup, decoding and planning it in one pass, and merging it into the history it
// came from: all duplicates.
void reimportIntoTheSameHistory(benchmark::State& state)
{
    Fixture& fixture = Fixture::shared();
    OpenHistory open(fixture.storePath);
    resetPeakMemory();
    for (auto _ : state) {
        auto data = SessionBackupTransfer::readFile(fixture.backupPath);
        const auto outcome = SessionBackupTransfer::importData(open.history, std::move(data.value()));
        if (!outcome || outcome->imported != 0 || outcome->duplicates != sessionCount || outcome->conflicts != 0) {
            state.SkipWithError("the backup did not match its history");
            return;
        }
    }
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(reimportIntoTheSameHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Restoring the backup into a new, empty store.
void importIntoAnEmptyHistory(benchmark::State& state)
{
    Fixture& fixture = Fixture::shared();
    double checkpointSeconds = 0.0;
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto open = std::make_unique<OpenHistory>(folder.filePath(QStringLiteral("Stelvane.store")));
        state.ResumeTiming();

        auto data = SessionBackupTransfer::readFile(fixture.backupPath);
        const auto outcome = SessionBackupTransfer::importData(open->history, std::move(data.value()));
        if (!outcome || outcome->imported != sessionCount) {
            state.SkipWithError("the backup was not restored");
            return;
        }

        state.PauseTiming();
        // The store's checkpointer copies the log back after the commit, off this thread;
        // closing waits for it, and its time is shown apart.
        QElapsedTimer closing;
        closing.start();
        open.reset();
        checkpointSeconds += static_cast<double>(closing.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMemoryMB();
    state.counters["then_checkpoint_ms"] = checkpointSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(importIntoAnEmptyHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

namespace {

// The import's three costs apart: the file into memory, its decoding and planning against an
// empty history, and the insert of the planned sessions.
void readBackupFile(benchmark::State& state)
{
    Fixture& fixture = Fixture::shared();
    resetPeakMemory();
    for (auto _ : state) {
        auto data = SessionBackupTransfer::readFile(fixture.backupPath);
        benchmark::DoNotOptimize(data);
    }
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(readBackupFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void decodeAndPlanBackup(benchmark::State& state)
{
    Fixture& fixture = Fixture::shared();
    const QByteArray data = SessionBackupTransfer::readFile(fixture.backupPath).value();
    const QHash<QUuid, SessionBackupRecord> none;
    resetPeakMemory();
    for (auto _ : state) {
        auto plan = SessionBackupDocument::decodeAndPlan(data, none);
        if (!plan || plan->toInsert.size() != sessionCount) {
            state.SkipWithError("the backup did not decode");
            return;
        }
    }
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(decodeAndPlanBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void applyPlanToAnEmptyHistory(benchmark::State& state)
{
    Fixture& fixture = Fixture::shared();
    const QByteArray data = SessionBackupTransfer::readFile(fixture.backupPath).value();
    const auto plan = SessionBackupDocument::decodeAndPlan(data, {}).value();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto open = std::make_unique<OpenHistory>(folder.filePath(QStringLiteral("Stelvane.store")));
        auto copy = plan;
        state.ResumeTiming();
        const auto outcome = SessionBackupTransfer::apply(open->history, std::move(copy));
        if (!outcome || outcome->imported != sessionCount) {
            state.SkipWithError("the plan was not applied");
            return;
        }
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(applyPlanToAnEmptyHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

namespace {

// The same history moved through the history model, as the screen does it: the export, and
// the import with its file work on a worker and its insert on the main thread. An import's
// `stall_ms` is the longest the main thread went without turning its event loop, the call
// that starts it included.
struct ModelOverHistory {
    explicit ModelOverHistory(const QString& storePath)
        : open(storePath)
    {
    }

    OpenHistory open;
    CalendarSource calendars{berlinCalendar()};
    HistoryViewModel model{HistoryViewModel::Sources{
        .history = open.history, .clock = open.clock, .calendars = calendars, .appVersion = QStringLiteral("0.1.0")}};
};

// The import's result comes back through the event loop, which needs an application object.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_backup";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Runs one import to its end; answers the longest stall in milliseconds, or none on failure.
std::optional<double> importAndTimeStalls(HistoryViewModel& model, const QString& file, qint64 expectedImported)
{
    qint64 longest = 0;
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    if (!model.importBackup(file)) {
        return std::nullopt;
    }
    longest = sinceTurn.nsecsElapsed();
    QEventLoop loop;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });
    QObject::connect(&model, &HistoryViewModel::changed, &loop, [&] {
        if (!model.isImporting()) {
            loop.quit();
        }
    });
    turns.start();
    sinceTurn.restart();
    loop.exec();
    longest = std::max(longest, sinceTurn.nsecsElapsed());
    const auto& result = model.transferResult();
    if (!result || !result->outcome() || result->outcome()->imported != expectedImported) {
        return std::nullopt;
    }
    return static_cast<double>(longest) / 1e6;
}

void exportBackupThroughTheModel(benchmark::State& state)
{
    Fixture& fixture = Fixture::shared();
    ModelOverHistory over(fixture.storePath);
    const QString target = fixture.folder.filePath(QStringLiteral("model-export.stelvanebackup"));
    resetPeakMemory();
    for (auto _ : state) {
        if (!over.model.exportBackup(target)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(exportBackupThroughTheModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void importThroughTheModel(benchmark::State& state)
{
    ensureApplication();
    Fixture& fixture = Fixture::shared();
    const bool intoEmpty = state.range(0) == 1;
    double longestStall = 0.0;
    double checkpointSeconds = 0.0;
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString storePath = intoEmpty ? folder.filePath(QStringLiteral("Stelvane.store")) : fixture.storePath;
        auto over = std::make_unique<ModelOverHistory>(storePath);
        state.ResumeTiming();
        const auto stall = importAndTimeStalls(over->model, fixture.backupPath, intoEmpty ? sessionCount : 0);
        if (!stall) {
            state.SkipWithError("the import did not end as expected");
            return;
        }
        longestStall = std::max(longestStall, *stall);
        state.PauseTiming();
        // The worker copies the log back after it reported: that time is shown apart.
        QElapsedTimer settling;
        settling.start();
        // Polled rather than waitForDone, which would also end the pool's threads.
        while (QThreadPool::globalInstance()->activeThreadCount() > 0) {
            QThread::msleep(1);
        }
        over.reset();
        checkpointSeconds += static_cast<double>(settling.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = longestStall;
    state.counters["then_checkpoint_ms"] = checkpointSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peakMemoryMB();
}
// 0: into the history it came from (all duplicates); 1: into an empty store.
BENCHMARK(importThroughTheModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The CSV of ten thousand sessions, as the list holds them.
void csvOfTenThousandSessions(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString storePath = folder.filePath(QStringLiteral("Stelvane.store"));
    {
        auto container = ModelContainer::open(ModelConfiguration::local(storePath)).value();
        for (int i = 0; i < 10'000; ++i) {
            PostureSession session = sessionNumber(i);
            session.sampleSeriesData.clear();
            container->mainContext().insert(session);
        }
        if (!container->mainContext().save()) {
            std::abort();
        }
    }
    ModelOverHistory over(storePath);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString csv = over.model.makeCSV();
        bytes = csv.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["csv_KB"] = static_cast<double>(bytes) / 1e3;
}
BENCHMARK(csvOfTenThousandSessions)->Unit(benchmark::kMillisecond);

} // namespace
