// How long stopping the head-motion feed takes while a tracker floods its UDP port with good
// and malformed packets and nothing takes the samples: the worst case for a stop, which must
// stay well under a tenth of a second (a frame or two of the menu-bar panel).

#include "app/services/MotionManager.h"
#include "bench/CoreApplication.h"
#include "platform/motion/HeadMotionFeed.h"
#include "platform/motion/UdpMotionSource.h"
#include "tests/platform/TrackerPackets.h"
#include "tests/platform/UdpFlood.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace stelvane;

void BM_StopUnderFlood(benchmark::State& state)
{
    bench::coreApplication("bench_motion_feed");
    // One line per flood is the feed's own business, not the benchmark's.
    QLoggingCategory::setFilterRules(QStringLiteral("global.orrowin.stelvane.mac.motion=false"));
    for (auto _ : state) {
        auto source = std::make_unique<UdpMotionSource>(0);
        if (!source->isAvailable()) {
            state.SkipWithError("no loopback port");
            return;
        }
        const quint16 port = source->port();
        MotionManager manager(std::make_unique<HeadMotionFeed>(std::move(source)));
        const auto stream = manager.samples();
        const SampleContinuation& waiting = *stream->continuation();
        manager.start();
        std::optional<test::UdpFlood> good(std::in_place, port, test::posePacket(0.0, -10.0, 0.0));
        std::optional<test::UdpFlood> malformed(std::in_place, port, test::posePacket(0.0, -10.0, 0.0).first(47));
        while (waiting.droppedCount() == 0) {
            std::this_thread::yield();
        }

        const auto stopping = std::chrono::steady_clock::now();
        manager.stop();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count());

        good.reset();
        malformed.reset();
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_StopUnderFlood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
