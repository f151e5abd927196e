/*
 * Times the widget in two ways over the same kind of saved snapshot: a timeline request inside
 * this process, and a whole child process that renders a PNG. Each benchmark first builds a Suite,
 * which saves the snapshot under a temporary folder. The provider gets that folder through its
 * callback, while the child finds it through XDG_CONFIG_HOME. The child is timed by hand, from
 * just before the spawn until it has been reaped.
 */
#include "app/foundation/Calendar.h"
#include "app/foundation/QtScheduler.h"
#include "shared/SharedSnapshotStore.h"
#include "widget/MacPostureProvider.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace stelvane;

namespace {

// A suite in a temporary configuration folder holding a running session's snapshot.
struct Suite {
    Suite()
    {
        const Date now = Date::fromDateTime(QDateTime::currentDateTimeUtc());
        // The times are relative to now: the snapshot is 30 seconds old and its session began 30
        // minutes ago.
        SharedSnapshotStore::openAppGroup(home.path())
            .save(SharedSnapshot{.date = now.addingSeconds(-30),
                .todayScore = 78,
                .currentStreak = 5,
                .isMonitoring = true,
                .sessionStart = now.addingSeconds(-1800),
                .sessionQuality = 0.84,
                .sessionNeckLoadKg = 11.3});
    }
    // Constructed before the constructor's body saves into it and deleted with the Suite, so a
    // Suite must outlive whatever reads from its folder.
    QTemporaryDir home;
};

// One timeline request as the host makes it: open the suite, read it once, decode, roll over.
void providerTimeline(benchmark::State& state)
{
    const Suite suite;
    const QtScheduler clock;
    const MacPostureProvider provider(
        [directory = suite.home.path()] { return SharedSnapshotStore::openAppGroupForReading(directory); }, clock);
    const Calendar calendar(QTimeZone("Europe/Berlin"), Qt::Monday, QLocale(QLocale::English, QLocale::UnitedStates));
    for (auto _ : state) {
        MacPostureTimeline timeline = provider.timeline(calendar);
        benchmark::DoNotOptimize(timeline);
    }
}
BENCHMARK(providerTimeline)->Unit(benchmark::kMicrosecond);

// `stelvane-widget --render` from the start of the process to the written PNG; its peak
// resident memory comes from the kernel's accounting of the child.
void renderProgram(benchmark::State& state)
{
    const Suite suite;
    const std::string png = QDir(suite.home.path()).filePath(QStringLiteral("widget.png")).toStdString();
    const std::string config = "XDG_CONFIG_HOME=" + suite.home.path().toStdString();
    std::vector<std::string> environment{config, "QT_QPA_PLATFORM=offscreen"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // The inherited values of these two are left out, so each name occurs once and the child
        // sees the ones set above.
        if (!text.starts_with("XDG_CONFIG_HOME=") && !text.starts_with("QT_QPA_PLATFORM=")) {
            environment.push_back(text);
        }
    }
    // These pointers lead into the strings of `environment`, which must not grow or change from
    // here on. The null at the end marks where the list stops.
    std::vector<char*> envp;
    for (std::string& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::string program = STELVANE_WIDGET_PROGRAM;
    std::string renderFlag = "--render";
    std::string familyFlag = "--family";
    std::string family = state.range(0) == 0 ? "small" : "medium";
    std::string output = png;
    char* argv[] = {program.data(), renderFlag.data(), output.data(), familyFlag.data(), family.data(), nullptr};

    long peakKiB = 0;
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        pid_t child = 0;
        // posix_spawn returns the error number itself, so anything but 0 is a failure.
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start stelvane-widget");
            break;
        }
        int status = 0;
        rusage usage{};
        // wait4 reaps this one child and fills in its usage alone, so the peak of one run does not
        // carry over into the next. Death by a signal counts as failure, as does a non-zero exit
        // code.
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("stelvane-widget --render failed");
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // UseManualTime takes the time from here, so every completed iteration has to set it.
        state.SetIterationTime(seconds);
        fastest = std::min(fastest, seconds);
        peakKiB = std::max(peakKiB, usage.ru_maxrss);
    }
    // On a busy machine the quietest run says more than the mean.
    state.counters["fastest_ms"] = fastest * 1000.0;
    // Linux gives ru_maxrss in KiB, so 51200 is reported as 50 MiB.
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}
BENCHMARK(renderProgram)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
