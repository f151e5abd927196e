#include "app/engine/MacSessionManager.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/services/AudioFeedbackProviding.h"
#include "app/services/MotionProviding.h"
#include "app/services/SampleStream.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SettingsStore.h"
#include "bench/CountingNotifications.h"
#include "bench/DipProfile.h"
#include "tests/support/CalibratedSettings.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QTimeZone>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace stelvane;
using stelvane::bench::CountingNotifications;

namespace {

constexpr double sampleRate = 10.0;

// Services that only count what they are asked, so they never allocate per call.
class CountingMotion final : public MotionProviding {
public:
    MotionAvailability availability() const override { return MotionAvailability::available; }
    std::optional<PitchSample> latestSample() const override { return std::nullopt; }
    bool isRunning() const override { return claims > 0; }
    bool isDeviceConnected() const override { return true; }
    HeadMotionOrigin origin() const override { return {}; }
    bool start() override { return ++claims > 0; }
    void stop() override { --claims; }
    std::unique_ptr<SampleStream> samples() override { return std::make_unique<SampleStream>(); }
    void refreshAvailability() override { }
    int claims = 0;
};

class CountingAudio final : public AudioFeedbackProviding {
public:
    void prepareEngine() override { }
    void play(BeepSound, double, bool) override { ++cues; }
    void stop() override { }
    std::int64_t cues = 0;
};

// Bytes the allocator currently hands out (the benchmark runs on one thread: one arena).
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// A sitting head at 10 Hz: sway and noise around level, glances down, and dips past the
// enter threshold lasting from a few seconds to a minute, with half-second ramps (fast
// enough to count as head movement). Gravity follows the pitch, so the gravity path runs.
std::vector<PitchSample> sittingStream(std::size_t count)
{
    std::mt19937 random(20240611);
    std::normal_distribution<double> noise(0.0, 0.006);
    const std::vector<double> drop = bench::dipProfile(count, sampleRate,
        bench::DipShape{
            .dipLengthSpread = 57.0, .dipDepth = 0.5, .dipDepthSpread = 0.2, .pauseSpread = 60.0, .tailSeconds = 70.0},
        random);

    std::vector<PitchSample> samples;
    samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = 1000.0 + static_cast<double>(i) / sampleRate;
        const double pitch = 0.02 * std::sin(t * 0.7) + drop[i] + noise(random);
        samples.push_back(PitchSample{
            .pitch = pitch,
            .yaw = 0.1 * std::sin(t * 0.2),
            .gravityY = -std::sin(pitch),
            .gravityZ = -std::cos(pitch),
            .timestamp = t,
        });
    }
    return samples;
}

// One iteration runs a whole session of `range(0)` samples through handleSample on a fresh
// manager. Reported: time per sample, and the heap growth from before the manager was built
// to the end of the session next to the bytes the recorded series holds.
void handleSample(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<PitchSample> samples = sittingStream(count);
    // Each iteration starts a session, and its log line would bury the table.
    QLoggingCategory::setFilterRules(QStringLiteral("global.orrowin.stelvane.mac.session.info=false"));

    VirtualScheduler scheduler(Date{740'000'000.0});
    MemoryDefaults defaults;
    SettingsStore settings(defaults);
    AppSettings calibrated = test::calibratedSettings();
    calibrated.reclinedGravity = QList<double>{0.0, 0.7, -0.7}; // leaning back
    calibrated.breakIntervalMinutes = 15;
    settings.setSettings(calibrated);
    auto container = ModelContainer::open(ModelConfiguration::temporary());
    if (!container) {
        state.SkipWithError("no in-memory store");
        return;
    }
    HistoryStore history((*container)->mainContext(), scheduler,
        Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US"))));
    CountingMotion motion;
    CountingAudio audio;
    CountingNotifications notifications;

    double heapGrowth = 0.0;
    std::unique_ptr<MacSessionManager> manager;
    for (auto _ : state) {
        // A fresh manager each time, so its heap growth includes the whole recorded series.
        state.PauseTiming();
        manager.reset();
        const double heapBefore = heapInUse();
        manager = std::make_unique<MacSessionManager>(motion, audio, notifications, settings, history, scheduler);
        manager->startMonitoring();
        state.ResumeTiming();

        for (const PitchSample& sample : samples) {
            manager->handleSample(sample);
        }

        state.PauseTiming();
        heapGrowth = heapInUse() - heapBefore;
        state.ResumeTiming();
    }

    const auto& series = manager->series();
    state.counters["per_sample"]
        = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["warnings"] = static_cast<double>(manager->warningCount());
    state.counters["series_points"] = static_cast<double>(series.size());
    state.counters["series_bytes"]
        = static_cast<double>(series.capacity() * static_cast<qsizetype>(sizeof(SessionSample)));
    state.counters["heap_growth_bytes"] = heapGrowth;
}

} // namespace

BENCHMARK(handleSample)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
