#include "app/foundation/Calendar.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/model/SessionSample.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionBackupTransfer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <memory>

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
        open.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMemoryMB();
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
