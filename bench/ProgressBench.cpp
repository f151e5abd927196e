/*
 * Measures how the time of ProgressSnapshot::compute grows with the number of sessions and fits it
 * to a linear curve. A generator with a fixed seed builds the sessions before timing starts. One
 * fixed date bounds their starts and also serves as the snapshot's present moment, so the result
 * does not depend on the day of the run.
 */
#include "app/foundation/Calendar.h"
#include "app/model/ProgressSnapshot.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace stelvane;

namespace {

const Calendar& berlin()
{
    static const Calendar calendar(
        QTimeZone("Europe/Berlin"), Qt::Monday, QLocale(QLocale::English, QLocale::UnitedStates));
    return calendar;
}

Date endOfHistory()
{
    return *berlin().date(QDate(2026, 3, 20), QTime(18, 0));
}

// A history of `count` sessions over the three years before endOfHistory(), in store order
// (ascending start) as the history store hands it over: sessions start between 06:00 and
// 22:00 local time on most days, last from a few minutes to an hour and some take breaks.
std::vector<PostureSession> history(qint64 count)
{
    std::mt19937 random(20260320);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double span = 3 * 365.25 * 86'400.0;
    const Date first = endOfHistory().addingSeconds(-span);
    std::vector<double> offsets;
    // Draws outside the daytime hours are thrown away and repeated until `count` remain; with 16
    // of 24 hours accepted, 2,500 sessions take about 3,750 draws.
    while (static_cast<qint64>(offsets.size()) < count) {
        const double offset = unit(random) * span;
        const auto start = berlin().components(first.addingSeconds(offset));
        if (start && start->hour >= 6 && start->hour < 22) {
            offsets.push_back(offset);
        }
    }
    // Offsets come out in random order; without this sort the sessions would break the ascending
    // order, and front() would not be the earliest.
    std::sort(offsets.begin(), offsets.end());

    std::vector<PostureSession> sessions;
    sessions.reserve(offsets.size());
    for (const double offset : offsets) {
        // Two draws of 0.5 give 1,860 s monitored and 1,302 s good (70 %), which leaves 558 s
        // poor.
        const double monitored = 120.0 + unit(random) * 3'480.0;
        const double good = monitored * (0.4 + 0.6 * unit(random));
        const Date start = first.addingSeconds(offset);
        sessions.push_back(PostureSession{.startDate = start,
            .endDate = start.addingSeconds(monitored),
            .goodPostureDuration = good,
            .poorPostureDuration = monitored - good,
            .breaksTaken = static_cast<qint64>(unit(random) * 3.0)});
    }
    return sessions;
}

void computeSnapshot(benchmark::State& state)
{
    const auto sessions = history(state.range(0));
    const Date now = endOfHistory();
    // front() needs at least one session, so each registered size must be above zero.
    const Date calibrated = sessions.front().startDate;
    for (auto _ : state) {
        auto snapshot = ProgressSnapshot::compute(sessions, calibrated, now, berlin());
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(computeSnapshot)
    ->Arg(2'500)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
