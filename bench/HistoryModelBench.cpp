#include "app/foundation/CalendarSource.h"
#include "app/screen_models/HistoryViewModel.h"
#include "bench/StoredHistory.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>

using namespace stelvane;
using namespace stelvane::bench;

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;

// The process's resident set in bytes.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The history model over the shared history, loaded once.
struct OpenModel {
    OpenHistory open;
    CalendarSource calendars{berlinCalendar()};
    HistoryViewModel model{HistoryViewModel::Sources{
        .history = open.history, .settings = nullptr, .clock = open.clock, .calendars = calendars}};
};

// First, while the heap is still small: what holding the loaded history costs. The series
// stay in the store, so this is the list without them, the summaries and SQLite's page cache.
void residentAfterReload(benchmark::State& state)
{
    History::shared();
    for (auto _ : state) {
        OpenHistory open;
        CalendarSource calendars{berlinCalendar()};
        const double before = residentBytes();
        HistoryViewModel model{HistoryViewModel::Sources{
            .history = open.history, .settings = nullptr, .clock = open.clock, .calendars = calendars}};
        model.reload();
        const double after = residentBytes();
        if (model.sessions().size() != sessionCount) {
            state.SkipWithError("unexpected number of sessions");
        }
        state.counters["resident_MiB"] = after / mebibyte;
        state.counters["growth_MiB"] = (after - before) / mebibyte;
    }
}
BENCHMARK(residentAfterReload)->Iterations(1)->Unit(benchmark::kMillisecond);

// A store change: the whole history read again, made unique and summed up by day.
void reload(benchmark::State& state)
{
    OpenModel open;
    for (auto _ : state) {
        open.model.reload();
        if (open.model.sessions().size() != sessionCount) {
            state.SkipWithError("unexpected number of sessions");
        }
    }
}
BENCHMARK(reload)->Unit(benchmark::kMillisecond);

// What a reload cost with the store summing the days from a second read of the history.
void listAndSummariesReadTwice(benchmark::State& state)
{
    OpenHistory open;
    for (auto _ : state) {
        auto sessions = open.history.allSessions();
        auto summaries = open.history.dailySummaries();
        if (!sessions || sessions->size() != sessionCount || summaries.size() != sessionCount / sessionsPerDay) {
            state.SkipWithError("unexpected history");
        }
        benchmark::DoNotOptimize(summaries.data());
    }
}
BENCHMARK(listAndSummariesReadTwice)->Unit(benchmark::kMillisecond);

// A day picked in the calendar: its sessions found in the list, their series read by
// identifier, the timeline and series built.
void selectDay(benchmark::State& state)
{
    OpenModel open;
    const Date day = open.model.dailySummaries().front().day;
    for (auto _ : state) {
        open.model.setSelectedCalendarDay(day);
        if (open.model.selectedDaySeries()->points.size() != sessionsPerDay * pointsPerSeries) {
            state.SkipWithError("unexpected number of points");
        }
    }
}
BENCHMARK(selectDay)->Unit(benchmark::kMillisecond);

} // namespace
