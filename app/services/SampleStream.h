#pragma once

#include "app/model/PitchSample.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace stelvane {

class SampleStream;

// The producer end of one sample stream, shared between the stream and the fan-out. `yield`
// may run on any thread: it appends to the buffer and never waits for the consumer. The buffer
// holds at most `capacity` samples, the newest: a consumer that falls further behind loses the
// oldest a quarter of the buffer at a time (so dropping stays cheap under a flood), and still
// sees what it gets in order.
class SampleContinuation {
public:
    // No feed delivers faster than this (a head tracker sends a few hundred readings a second).
    static constexpr std::size_t highestRate = 1000;
    // About two seconds of samples at that rate.
    static constexpr std::size_t capacity = 2 * highestRate;

    explicit SampleContinuation(SampleStream* consumer);

    // Ignored once the consumer has ended the stream.
    void yield(const PitchSample& sample);
    // Samples dropped so far because the consumer fell behind.
    std::size_t droppedCount() const;
    // Samples waiting for the consumer; never more than `capacity`.
    std::size_t waitingCount() const;
    // Runs once, on the thread that ends the stream; at once when it has already ended.
    void onTermination(std::function<void()> handler);

private:
    friend class SampleStream;

    // Called by the stream: from now on yields are ignored, then the termination handler runs.
    void terminate();
    // Swaps the waiting samples into `batch` (which must be empty), keeping both capacities.
    // Returns the samples dropped in a run of deliveries that has just ended (the consumer
    // has caught up), else 0.
    std::size_t takeWaiting(std::vector<PitchSample>& batch);
    // Drops not reported yet, for the stream's end.
    std::size_t takeUnreportedDrops();
    void postWakeLocked();
    void wakeHandled();
    void wakeIfWaiting();
    // Clears a wake-up that is being handled and posts a new one when samples wait.
    void wakeAgain();

    mutable std::mutex m_lock;
    SampleStream* m_consumer = nullptr; // null once the stream has ended
    std::vector<PitchSample> m_buffer;
    bool m_wakePosted = false;
    std::size_t m_dropped = 0;
    // Dropped since the consumer last took the waiting samples, and over the current run of
    // deliveries that each found drops.
    std::size_t m_droppedSinceTaken = 0;
    std::size_t m_droppedInEpisode = 0;
    std::function<void()> m_onTermination;
};

// The consumer end: samples arrive in order on the thread that owns the stream, through the
// handler. Until a handler is set they wait in the buffer. Dropping the stream ends it.
class SampleStream final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const PitchSample&)>;

    explicit SampleStream(QObject* parent = nullptr);
    ~SampleStream() override;

    // The handler may destroy the stream; samples still in hand are then dropped.
    void setHandler(Handler handler);
    const std::shared_ptr<SampleContinuation>& continuation() const { return m_continuation; }

protected:
    bool event(QEvent* event) override;

private:
    friend class SampleContinuation;
    static int wakeEventType();
    static void reportDropped(std::size_t count);
    void deliverWaiting();

    std::shared_ptr<SampleContinuation> m_continuation;
    std::shared_ptr<const Handler> m_handler;
    // The batch being delivered, swapped with the continuation's buffer when it is used up, so
    // steady delivery allocates nothing. Samples from `m_next` on are still to be delivered.
    std::vector<PitchSample> m_batch;
    std::size_t m_next = 0;
};

} // namespace stelvane
