#pragma once

#include "app/model/PitchSample.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace stelvane {

class SampleContinuation;

// Carries samples from the motion delivery thread to every open sample stream. Create it with
// std::make_shared: a stream's entry leaves the table through a weak reference to it.
class SampleFanout : public std::enable_shared_from_this<SampleFanout> {
public:
    // Registers a new stream's producer end; it receives every sample yielded from now on.
    void add(const std::shared_ptr<SampleContinuation>& continuation);
    // Hands the sample to every registered stream, in registration order. Never waits for a
    // consumer; safe from any thread.
    void yield(const PitchSample& sample);
    std::size_t streamCount() const;

private:
    void remove(std::uint64_t id);

    struct Entry {
        std::uint64_t id = 0;
        std::shared_ptr<SampleContinuation> continuation;
    };

    mutable std::mutex m_lock;
    std::vector<Entry> m_continuations;
    std::uint64_t m_nextId = 0;
};

} // namespace stelvane
