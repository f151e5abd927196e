// Cost of handing one head-motion sample from the source's worker thread to main-thread
// consumers through the motion manager, for one and for four consumers (the manager's latest
// sample, kept in the fan-out, comes on top). "Burst" pushes a thousand readings at once, so hand-offs
// are shared; "OneByOne" waits for each sample to arrive, as at the headphones' pace, so every
// sample pays its own hand-off and the wake-up of both threads. allocs_per_sample counts heap
// allocations.

#include "app/services/MotionManager.h"
#include "bench/CoreApplication.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <semaphore>
#include <thread>

namespace {

std::atomic<std::size_t> allocationCount{0};

} // namespace

void* operator new(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

using namespace stelvane;

// A source whose handler the benchmark's producer thread calls directly.
class PushService final : public HeadphoneMotionService {
public:
    MotionAuthorization authorizationStatus() const override { return MotionAuthorization::authorized; }
    bool isDeviceMotionAvailable() const override { return true; }
    void setDelegate(HeadphoneMotionDelegate*) override { }
    void startDeviceMotionUpdates(UpdateHandler updates) override { handler = std::move(updates); }
    void stopDeviceMotionUpdates() override { handler = nullptr; }

    UpdateHandler handler;
};

// A producer thread that pushes `batch` readings each time it is released.
class Producer {
public:
    Producer(PushService& service, int batch)
        : m_thread([this, &service, batch](std::stop_token stop) {
            double timestamp = 0.0;
            while (true) {
                m_go.acquire();
                if (stop.stop_requested()) {
                    return;
                }
                for (int i = 0; i < batch; ++i) {
                    timestamp += 0.01;
                    service.handler(std::optional<DeviceMotion>(
                        DeviceMotion{.attitude = {.pitch = -0.3}, .gravity = {0, 0.3, -0.95}, .timestamp = timestamp}));
                }
            }
        })
    {
    }
    ~Producer()
    {
        m_thread.request_stop();
        m_go.release();
    }

    void release() { m_go.release(); }

private:
    std::counting_semaphore<> m_go{0};
    std::jthread m_thread;
};

void deliver(benchmark::State& state, int batch)
{
    bench::coreApplication("bench_motion");
    QLoggingCategory::setFilterRules(QStringLiteral("global.orrowin.stelvane.mac.motion.info=false"));
    const auto consumers = static_cast<int>(state.range(0));
    auto service = std::make_unique<PushService>();
    PushService& source = *service;
    MotionManager manager(std::move(service));

    // The app's consumers run inside the main event loop, so the benchmark waits in one too.
    QEventLoop loop;
    std::vector<std::unique_ptr<SampleStream>> streams;
    std::size_t received = 0;
    std::size_t expected = 0;
    for (int i = 0; i < consumers; ++i) {
        streams.push_back(manager.samples());
        streams.back()->setHandler([&](const PitchSample& sample) {
            received += sample.pitch > 0.0 ? 1 : 0;
            if (received == expected) {
                loop.quit();
            }
        });
    }
    if (!manager.start()) {
        state.SkipWithError("motion did not start");
        return;
    }

    Producer producer(source, batch);
    const auto round = [&] {
        expected += static_cast<std::size_t>(batch * consumers);
        producer.release();
        loop.exec();
    };
    // Let the buffers reach their working size first.
    for (int i = 0; i < 3; ++i) {
        round();
    }

    const std::size_t allocationsBefore = allocationCount.load();
    for (auto _ : state) {
        round();
    }
    const double samples = static_cast<double>(state.iterations()) * batch;
    state.counters["allocs_per_sample"] = static_cast<double>(allocationCount.load() - allocationsBefore) / samples;
    state.counters["per_sample"]
        = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    manager.stop();
}

void BM_MotionDeliveryBurst(benchmark::State& state)
{
    deliver(state, 1000);
}

void BM_MotionDeliveryOneByOne(benchmark::State& state)
{
    deliver(state, 1);
}

BENCHMARK(BM_MotionDeliveryBurst)->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(BM_MotionDeliveryOneByOne)->Arg(1)->Arg(4)->UseRealTime();

} // namespace
