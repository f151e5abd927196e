#include "app/foundation/LocaleFormat.h"
#include "app/screens/monitoring/MenuBarPanelContent.h"

#include <benchmark/benchmark.h>

namespace stelvane {
namespace {

// What the panel reads while a session runs, one sample's worth apart from `step`.
MenuBarPanelInput monitoringInput(int step)
{
    MenuBarPanelInput input;
    input.status = {.title = QStringLiteral("Easing forward"),
        .statusMessage = QStringLiteral("Your head is starting to drop."),
        .canStartSession = true,
        .scorePercent = 85,
        .todayScoreText = QStringLiteral("83%"),
        .streak = {.current = 4, .longest = 9, .usedGraceDay = false},
        .hasTodaySummary = true};
    input.session = {.isMonitoring = true,
        .connectionState = AppConnectionState::monitoring(),
        .postureState = PostureState::suspectedBad,
        .elapsed = 1297.0 + step,
        .warningCount = 2,
        .goodPostureRatio = 0.85,
        .currentPitchDelta = 0.2 + step * 1e-4,
        .currentNeckLoadKg = 11.6 + step * 1e-3,
        .peakNeckLoadKg = 18.3,
        .breakDue = false,
        .isOnBreak = false,
        .breaksTaken = 1,
        .breakStartedAt = std::nullopt};
    return input;
}

// The content of the panel for one sample of a running session: every text, the eight cells
// with two masses through ICU, the gauge and the buttons. Target: under 20 µs.
void BM_PanelContentWhileMonitoring(benchmark::State& state)
{
    const LocaleFormat locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    int step = 0;
    for (auto _ : state) {
        MenuBarPanelContent content = menuBarPanelContent(monitoringInput(++step % 1000), locale);
        benchmark::DoNotOptimize(content);
    }
}
BENCHMARK(BM_PanelContentWhileMonitoring)->Unit(benchmark::kMicrosecond);

// The same during a break with its stretch, the card's texts and buttons included.
void BM_PanelContentOnABreak(benchmark::State& state)
{
    const LocaleFormat locale(QLocale(QLocale::English, QLocale::UnitedStates));
    int step = 0;
    for (auto _ : state) {
        MenuBarPanelInput input = monitoringInput(++step % 1000);
        input.session.isOnBreak = true;
        input.session.breakStartedAt = Date{7.5e8};
        input.todayResets = 2;
        MenuBarPanelContent content = menuBarPanelContent(input, locale);
        benchmark::DoNotOptimize(content);
    }
}
BENCHMARK(BM_PanelContentOnABreak)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace stelvane
