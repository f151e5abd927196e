// How long the update's tool runner takes to answer for a tool that outlives its time-out and
// ignores the request to terminate: the time-out and the grace after the request (50 ms each
// here), then the kill and the reaping. What lies above 100 ms is the runner's own overhead.

#include "app/update/ToolRunner.h"
#include "bench/CoreApplication.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>

#include <pthread.h>

namespace {

using namespace stelvane;
using namespace std::chrono_literals;

void BM_RunnerKillsAToolThatIgnoresTerminate(benchmark::State& state)
{
    bench::coreApplication("bench_tool_runner");
    // Blocked here, so the tool is deaf to the request from its first instruction on; the
    // shell then ignores it, and so does the program it becomes.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec sleep 3600")};
    for (auto _ : state) {
        if (runTool(QStringLiteral("/bin/sh"), arguments, 50ms, QProcess::nullDevice(), ToolWaits{50ms, 5s})) {
            state.SkipWithError("the tool ran to its end");
            return;
        }
    }
    pthread_sigmask(SIG_UNBLOCK, &terminate, nullptr);
}

} // namespace

BENCHMARK(BM_RunnerKillsAToolThatIgnoresTerminate)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
