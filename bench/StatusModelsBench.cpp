/*
 * Times refresh() of the menu bar and dashboard models against a stored history, with a session
 * stub that answers with constants. The stub, the settings and the history with its clock are
 * bundled into one Sources value, and the model is built from it once, before the timed loop. The
 * loop holds nothing but refresh(), so construction and the closing check stay out of the
 * measurement.
 */
#include "app/engine/SessionStatusProviding.h"
#include "app/foundation/CalendarSource.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/storage/SettingsStore.h"
#include "bench/StoredHistory.h"

#include <benchmark/benchmark.h>

using namespace stelvane;
using namespace stelvane::bench;

namespace {

// No session runs; nothing changes.
class IdleSession final : public SessionStatusProviding {
public:
    bool isMonitoring() const override { return false; }
    std::optional<SessionPauseReason> pauseReason() const override { return std::nullopt; }
    PostureState postureState() const override { return PostureState::good; }
    double currentPitchDelta() const override { return 0.0; }
    bool headphonesConnected() const override { return true; }
    HeadMotionOrigin motionOrigin() const override { return {}; }
    MotionAvailability motionAvailability() const override { return MotionAvailability::available; }
    std::optional<double> goodPostureRatio() const override { return std::nullopt; }
    double currentNeckLoadKg() const override { return 5.4; }
    double peakNeckLoadKg() const override { return 5.4; }
    void startMonitoring() override { }
    void applyScreenshotState() override { }
    // The callback is dropped, so this session never calls back into a model.
    void observeStatus(QObject*, std::function<void()>) override { }
};

// A refresh over ten thousand sessions: today's summary, every session read without its series
// for the streak, and for the dashboard the recent five and both weeks.
template <class Model>
void statusRefresh(benchmark::State& state)
{
    OpenHistory open;
    const CalendarSource calendars{berlinCalendar()};
    MemoryDefaults defaults;
    SettingsStore settings{defaults};
    IdleSession session;
    const SessionStatusModel::Sources sources{
        .session = session, .settings = settings, .history = open.history, .clock = open.clock, .calendars = calendars};
    // Declared after everything the sources name, so the model is destroyed first, while the
    // session, settings and history still exist.
    std::unique_ptr<Model> model;
    // The branch not taken is discarded for each Model, so a model needs to offer just the
    // constructor used for it here.
    if constexpr (std::is_same_v<Model, DashboardViewModel>) {
        model = std::make_unique<Model>(sources, false);
    } else {
        model = std::make_unique<Model>(sources);
    }
    for (auto _ : state) {
        model->refresh();
    }
    // Looks at the result of the last refresh: with no summary for today or a streak below 1, the
    // run is reported as an error, not as a time.
    if (!model->todaySummary() || model->streakInfo().current < 1) {
        state.SkipWithError("today holds no sessions");
    }
}
BENCHMARK(statusRefresh<MenuBarViewModel>)->Unit(benchmark::kMillisecond);
BENCHMARK(statusRefresh<DashboardViewModel>)->Unit(benchmark::kMillisecond);

} // namespace
