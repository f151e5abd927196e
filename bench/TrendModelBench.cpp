#include "app/foundation/CalendarSource.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "bench/StoredHistory.h"

#include <benchmark/benchmark.h>

using namespace stelvane;
using namespace stelvane::bench;

namespace {

// A refresh over ten thousand sessions with a 90-day window: every daily summary, then 180
// looked-up days for the window and the period before it.
void trendRefresh90Days(benchmark::State& state)
{
    OpenHistory open;
    const CalendarSource calendars{berlinCalendar()};
    HistoryTrendViewModel model{{.history = open.history, .clock = open.clock, .calendars = calendars}};
    model.setWindowDays(90);
    for (auto _ : state) {
        model.refresh();
    }
    if (model.trackedDayCount() != 90 || model.previousPoints().size() != 90) {
        state.SkipWithError("the window is not fully tracked");
    }
}
BENCHMARK(trendRefresh90Days)->Unit(benchmark::kMillisecond);

} // namespace
