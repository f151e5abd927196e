#include "app/model/NeckLoad.h"
#include "app/model/PostureDetector.h"
#include "bench/DipProfile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace stelvane;

namespace {
constexpr double sampleRate = 100.0;
constexpr double streamSeconds = 600.0;
constexpr double baseline = 0.05;

// Ten minutes at 100 Hz: a head near its neutral pitch with sway and sensor noise, short
// glances down, and longer dips past the enter threshold that last from a few seconds to
// half a minute, each with a half-second ramp down and up.
std::vector<PitchSample> realisticStream()
{
    std::mt19937 random(20240611);
    std::normal_distribution<double> noise(0.0, 0.006);

    const auto count = static_cast<std::size_t>(streamSeconds * sampleRate);
    const std::vector<double> drop = bench::dipProfile(count, sampleRate, bench::DipShape{}, random);

    std::vector<PitchSample> samples;
    samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = 1000.0 + static_cast<double>(i) / sampleRate;
        const double sway = 0.02 * std::sin(t * 0.7) + 0.01 * std::sin(t * 2.3);
        samples.push_back(PitchSample{
            .pitch = baseline + sway + drop[i] + noise(random),
            .yaw = 0.1 * std::sin(t * 0.2),
            .roll = 0.02,
            .gravityX = 0.0,
            .gravityY = -0.05,
            .gravityZ = -1.0,
            .timestamp = t,
        });
    }
    return samples;
}

constexpr DetectionConfig balancedConfig{
    .enterThreshold = 0.2,
    .exitThreshold = 0.14,
    .warningDelay = 5.0,
    .warningInterval = 30.0,
    .recoveryDebounce = 1.0,
    .smoothingAlpha = 0.2,
};

// One iteration is one sample, so the reported time is the time per sample. At the end of
// the stream the detector is reset, as on a resumed session, and the stream starts over.
void detectorProcess(benchmark::State& state)
{
    const std::vector<PitchSample> samples = realisticStream();
    PostureDetector detector(balancedConfig, baseline);
    std::size_t index = 0;
    std::int64_t warnings = 0;
    for (auto _ : state) {
        const PostureDetector::Result result = detector.process(samples[index]);
        benchmark::DoNotOptimize(result);
        warnings += result.warningFired ? 1 : 0;
        if (++index == samples.size()) {
            index = 0;
            detector.reset();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["warnings_per_10min"] = benchmark::Counter(
        static_cast<double>(warnings) * static_cast<double>(samples.size()) / static_cast<double>(state.iterations()));
}
BENCHMARK(detectorProcess);

// The live load of every sample: the smoothed drop below the baseline of the same stream.
void neckLoad(benchmark::State& state)
{
    const std::vector<PitchSample> samples = realisticStream();
    std::vector<double> drops;
    drops.reserve(samples.size());
    PitchSmoother smoother{balancedConfig.smoothingAlpha, std::nullopt};
    for (const PitchSample& sample : samples) {
        drops.push_back(smoother.update(sample.pitch) - baseline);
    }
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(estimatedNeckLoadKg(drops[index]));
        if (++index == drops.size()) {
            index = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(neckLoad);
} // namespace
