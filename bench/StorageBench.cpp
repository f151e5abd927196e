/*
 * Times the storage work piece by piece: opening the store, reading and summarising the history,
 * saving an added session, and writing the record of a running session. Most history benchmarks
 * make one OpenHistory before the loop and share it between passes, while firstReadOfTheHistory
 * makes a new one for each pass. Several passes compare their result with the known size of the
 * history, so a store that is empty or half read gives an error instead of a fast time.
 */
#include "app/foundation/MemoryDefaults.h"
#include "app/storage/RunningSessionRecord.h"
#include "bench/StoredHistory.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace stelvane;

namespace {

using namespace stelvane::bench;

void openStore(benchmark::State& state)
{
    History& shared = History::shared();
    MemoryDefaults defaults;
    // Set before the loop, so each open finds the migration already marked as done.
    defaults.setBool(ModelStore::legacyMigratedKey, true);
    for (auto _ : state) {
        // The result lives for one pass, so releasing it is timed along with opening, and the next
        // pass opens the store again.
        auto opened = ModelStore::makeContainer({}, defaults, false, ModelStore::openLocalOnly,
            [&shared] { return ModelStore::storeLocation(shared.dataFolder); });
        if (opened.flags) {
            state.SkipWithError("the store did not open from its file");
        }
        benchmark::DoNotOptimize(opened.container.get());
    }
}
BENCHMARK(openStore)->Unit(benchmark::kMillisecond);

void dailySummaries(benchmark::State& state)
{
    OpenHistory open;
    for (auto _ : state) {
        auto summaries = open.history.dailySummaries();
        // Holds when the sessions fill whole days evenly, with one summary for each day.
        if (summaries.size() != sessionCount / sessionsPerDay) {
            state.SkipWithError("unexpected number of days");
        }
        benchmark::DoNotOptimize(summaries.data());
    }
}
BENCHMARK(dailySummaries)->Unit(benchmark::kMillisecond);

void weeklySummary(benchmark::State& state)
{
    OpenHistory open;
    const Calendar calendar = berlinCalendar();
    for (auto _ : state) {
        // The date comes from the history's own clock, so the week asked for does not depend on
        // the day the benchmark is run.
        auto week = open.history.weeklySummary(open.clock.now(), calendar);
        benchmark::DoNotOptimize(week.perDay.data());
    }
}
BENCHMARK(weeklySummary)->Unit(benchmark::kMillisecond);

void todaySummary(benchmark::State& state)
{
    OpenHistory open;
    for (auto _ : state) {
        auto today = open.history.todaySummary();
        // Catches both a missing summary and a day that was read only in part.
        if (!today || today->sessionCount != sessionsPerDay) {
            state.SkipWithError("today has no sessions");
        }
        benchmark::DoNotOptimize(today);
    }
}
BENCHMARK(todaySummary)->Unit(benchmark::kMillisecond);

// The whole history as the readers fetch it, made unique.
void uniqueSessions(benchmark::State& state)
{
    OpenHistory open;
    for (auto _ : state) {
        // Fetching and unwrapping happen inside the loop, so the time covers them as well as
        // uniqueSessions itself.
        auto fetched = open.container->mainContext().fetch(SessionFetch::all().withoutSeries()).value();
        QList<PostureSession> sessions;
        for (StoredSession& stored : fetched) {
            sessions.append(std::move(stored.session));
        }
        auto unique = HistoryStore::uniqueSessions(sessions);
        benchmark::DoNotOptimize(unique.data());
    }
}
BENCHMARK(uniqueSessions)->Unit(benchmark::kMillisecond);

// The launch's first read of the whole history, on a store just opened.
void firstReadOfTheHistory(benchmark::State& state)
{
    History::shared();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that open.reset() can destroy it while the timer is stopped; a plain
        // local would be destroyed at the end of the pass, with the timer running.
        auto open = std::make_unique<OpenHistory>();
        state.ResumeTiming();
        auto sessions = open->history.allSessions();
        if (!sessions || sessions->size() != sessionCount) {
            state.SkipWithError("the history was not read");
        }
        benchmark::DoNotOptimize(sessions->data());
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstReadOfTheHistory)->Unit(benchmark::kMillisecond);

void insertOneSessionAndSave(benchmark::State& state)
{
    OpenHistory open;
    const QByteArray& series = History::shared().series;
    // The loop adds an hour before each insert, so the first new session starts two hours after
    // the newest, the next three hours after it, and no two in a run share a start.
    Date start = History::shared().newest.addingSeconds(3600.0);
    for (auto _ : state) {
        start = start.addingSeconds(3600.0);
        open.container->mainContext().insert(sessionStarting(start, series));
        open.history.save();
        if (open.history.lastSaveFailed()) {
            state.SkipWithError("saving failed");
        }
    }
}
BENCHMARK(insertOneSessionAndSave)->Unit(benchmark::kMillisecond);

// The running session beside as many finished sessions whose save failed, each with its
// 600-point series, as the session keeper holds them.
RunningSessionRecord::Kept keptBeside(int unsaved)
{
    const QByteArray series = seriesOf600Points();
    // The running session starts 10,000 seconds before keptAt.
    RunningSessionRecord::Kept kept{
        .keptAt = Date{770'000'000.0}, .running = sessionStarting(Date{769'990'000.0}, series), .unsaved = {}};
    for (int i = 0; i < unsaved; ++i) {
        // Starts lie an hour apart and stay before the running session: with 290 unsaved, the last
        // is at 760,000,000 + 289 * 3600 = 761,040,400.
        kept.unsaved.append(sessionStarting(Date{760'000'000.0 + i * 3600.0}, series));
    }
    return kept;
}

// The minute's keeping while saves fail: the unsaved sessions stay as they were, and the
// running session moved on (moving 1) or is paused (moving 0).
void keepTheRecord(benchmark::State& state)
{
    QTemporaryDir folder;
    const RunningSessionRecord record(folder.filePath(QStringLiteral("Stelvane.store.session")));
    RunningSessionRecord::Kept kept = keptBeside(static_cast<int>(state.range(0)));
    const bool moving = state.range(1) != 0;
    for (auto _ : state) {
        // The time advances in both cases, so even a paused session gives a record that differs
        // from the last one written.
        kept.keptAt = kept.keptAt.addingSeconds(60.0);
        kept.running->warningCount += moving ? 1 : 0;
        benchmark::DoNotOptimize(record.write(kept));
    }
}
// Gives four runs, 100 and 290 unsaved sessions each with moving 1 and 0; range(0) reads the first
// value and range(1) the second.
BENCHMARK(keepTheRecord)
    ->ArgNames({"unsaved", "moving"})
    ->ArgsProduct({{100, 290}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
