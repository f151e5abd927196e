#pragma once

#include "app/model/PitchSample.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace stelvane {

class SampleContinuation;

// Carries samples from the motion delivery thread to every open sample stream. Create it with
// std::make_shared: a stream's entry leaves the table through a weak reference to it.
class SampleFanout : public std::enable_shared_from_this<SampleFanout> {
public:
    // Registers a new stream's producer end; it receives every sample yielded from now on.
    void add(const std::shared_ptr<SampleContinuation>& continuation);
    // Hands the sample to every registered stream, in registration order, and keeps it as the
    // latest. Never waits for a consumer; safe from any thread.
    void yield(const PitchSample& sample);
    std::size_t streamCount() const;

    // The latest sample, for a reader that wants only the current value: `wake` runs (on the
    // yielding thread, under the fan-out's lock, so it must only post) when a sample arrives
    // and the reader has taken the one before; a burst wakes the reader once. A null `wake`
    // stops the wake-ups; when this returns, none is running.
    void setLatestWake(std::function<void()> wake);
    // The sample kept since the last take, if any; the next sample wakes the reader again.
    std::optional<PitchSample> takeLatest();

private:
    void remove(std::uint64_t id);

    struct Entry {
        std::uint64_t id = 0;
        std::shared_ptr<SampleContinuation> continuation;
    };

    mutable std::mutex m_lock;
    std::vector<Entry> m_continuations;
    std::uint64_t m_nextId = 0;
    std::optional<PitchSample> m_latest;
    bool m_latestWakePending = false;
    std::function<void()> m_latestWake;
};

} // namespace stelvane
