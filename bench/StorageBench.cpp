#include "app/foundation/MemoryDefaults.h"
#include "bench/StoredHistory.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace stelvane;

namespace {

using namespace stelvane::bench;

void openStore(benchmark::State& state)
{
    History& shared = History::shared();
    MemoryDefaults defaults;
    defaults.setBool(ModelStore::legacyMigratedKey, true);
    for (auto _ : state) {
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

} // namespace
