/*
 * Times one update() of the menu-bar label while its inputs drift by amounts too small to show. A
 * stub session feeds the view model, which also gets in-memory settings and history and a virtual
 * clock, and the presenter reads that model. The loop changes the stub's public fields and calls
 * update(). Afterwards the render count and the tilt text confirm that the path without a render
 * was the one measured.
 */
#include "app/engine/SessionStatusProviding.h"
#include "app/foundation/CalendarSource.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/screens/monitoring/MenuBarLabel.h"
#include "app/storage/ModelStore.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/KitEnvironment.h"
#include "bench/StoredHistory.h"
#include "shared/AppearanceProvider.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace stelvane {
namespace {

// A session with the head about 23 degrees down: every sample moves the pitch and the score a
// little, never the whole degrees the label shows.
class SteadyTiltSession final : public SessionStatusProviding {
public:
    double pitch = 0.4;
    double ratio = 0.5;

    bool isMonitoring() const override { return true; }
    std::optional<SessionPauseReason> pauseReason() const override { return std::nullopt; }
    PostureState postureState() const override { return PostureState::bad; }
    double currentPitchDelta() const override { return pitch; }
    bool headphonesConnected() const override { return true; }
    HeadMotionOrigin motionOrigin() const override { return {}; }
    MotionAvailability motionAvailability() const override { return MotionAvailability::available; }
    std::optional<double> goodPostureRatio() const override { return ratio; }
    double currentNeckLoadKg() const override { return 20.0; }
    double peakNeckLoadKg() const override { return 22.0; }
    void startMonitoring() override { }
    void applyScreenshotState() override { }
    // The callback is dropped, so a new pitch or ratio notifies nobody through the session; the
    // benchmark loop has to call update() itself.
    void observeStatus(QObject*, std::function<void()>) override { }
};

// The label's decision for a sample that changes nothing it shows: the model's three values
// read and compared with the last, and no icon rendered. Target: under 5 us.
void BM_MenuBarLabelSteadySample(benchmark::State& state)
{
    MemoryDefaults defaults;
    SettingsStore settings{defaults};
    const auto store = ModelStore::makeInMemoryContainer();
    VirtualScheduler clock{Date{800'000'000.0}};
    HistoryStore history{store->mainContext(), clock, bench::berlinCalendar()};
    const CalendarSource calendars{bench::berlinCalendar()};
    SteadyTiltSession session;
    const MenuBarViewModel model(
        {.session = session, .settings = settings, .history = history, .clock = clock, .calendars = calendars});
    const KitEnvironment kit;
    const AppearanceProvider appearance(nullptr, QApplication::palette());
    MenuBarLabelPresenter label(model, kit.symbols(), appearance, {});
    // Read after the presenter is built, so a render made during construction does not count
    // against the loop.
    const int rendersBefore = label.renderCount();
    int step = 0;
    for (auto _ : state) {
        ++step;
        // The pitch is in radians and cycles from 0.4000 to 0.4049, about 22.9 to 23.2 degrees, so
        // it rounds to 23 at both ends. The ratio has its own cycle of 100 steps, from 0.5 to
        // 0.599.
        session.pitch = 0.400 + 0.0001 * (step % 50);
        session.ratio = 0.5 + 0.001 * (step % 100);
        benchmark::DoNotOptimize(label.update());
    }
    // Checked outside the timed loop. The tilt text is compared too, since a label stuck on
    // another value would also render nothing.
    if (label.renderCount() != rendersBefore || label.label().tilt != QStringLiteral("23\u00B0")) {
        state.SkipWithError("a steady tilt rendered the icon again");
    }
    state.counters["renders"] = label.renderCount() - rendersBefore;
    state.SetLabel("target < 5 us, no render");
}

BENCHMARK(BM_MenuBarLabelSteadySample)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace stelvane
