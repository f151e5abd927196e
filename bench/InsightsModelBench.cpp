#include "app/foundation/CalendarSource.h"
#include "app/screen_models/InsightsViewModel.h"
#include "bench/StoredHistory.h"

#include <benchmark/benchmark.h>

using namespace stelvane;
using namespace stelvane::bench;

namespace {

// A refresh over ten thousand sessions: the shown week and the one before, every session read
// without its series for the break counts and the movement streak.
void insightsRefresh(benchmark::State& state)
{
    OpenHistory open;
    const CalendarSource calendars{berlinCalendar()};
    InsightsViewModel model{{.history = open.history, .clock = open.clock, .calendars = calendars}};
    for (auto _ : state) {
        model.refresh();
    }
    if (model.weekSessionCountText() == QStringLiteral("0")) {
        state.SkipWithError("the week holds no sessions");
    }
}
BENCHMARK(insightsRefresh)->Unit(benchmark::kMillisecond);

} // namespace
