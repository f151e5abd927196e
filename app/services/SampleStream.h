#pragma once

#include "app/model/PitchSample.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace stelvane {

class SampleStream;

// The producer end of one sample stream, shared between the stream and the fan-out. `yield`
// may run on any thread: it appends to an unbounded buffer and never waits for the consumer.
class SampleContinuation {
public:
    explicit SampleContinuation(SampleStream* consumer);

    // Ignored once the consumer has ended the stream.
    void yield(const PitchSample& sample);
    // Runs once, on the thread that ends the stream; at once when it has already ended.
    void onTermination(std::function<void()> handler);

private:
    friend class SampleStream;

    // Called by the stream: from now on yields are ignored, then the termination handler runs.
    void terminate();
    // Swaps the waiting samples into `batch` (which must be empty), keeping both capacities.
    void takeWaiting(std::vector<PitchSample>& batch);
    void postWakeLocked();
    void wakeHandled();
    void wakeIfWaiting();
    // Clears a wake-up that is being handled and posts a new one when samples wait.
    void wakeAgain();

    mutable std::mutex m_lock;
    SampleStream* m_consumer = nullptr; // null once the stream has ended
    std::vector<PitchSample> m_buffer;
    bool m_wakePosted = false;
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
    void deliverWaiting();

    std::shared_ptr<SampleContinuation> m_continuation;
    std::shared_ptr<const Handler> m_handler;
    // The batch being delivered, swapped with the continuation's buffer when it is used up, so
    // steady delivery allocates nothing. Samples from `m_next` on are still to be delivered.
    std::vector<PitchSample> m_batch;
    std::size_t m_next = 0;
};

} // namespace stelvane
