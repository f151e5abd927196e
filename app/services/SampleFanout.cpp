/*
 * Keeps a table of stream producer ends and one latest-sample slot, both guarded by the same lock.
 * A yielded sample goes to the streams first, then into the slot, whose reader is woken only if no
 * wake-up is still pending. A stream leaves the table through the termination handler set when it
 * was added.
 */
#include "app/services/SampleFanout.h"

#include "app/services/SampleStream.h"

#include <algorithm>
#include <utility>

namespace stelvane {

void SampleFanout::add(const std::shared_ptr<SampleContinuation>& continuation)
{
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(m_lock);
        id = m_nextId++;
        m_continuations.push_back({id, continuation});
    }
    // Set outside the lock: for a stream already ended the handler runs at once, and remove takes
    // the same non-recursive lock.
    continuation->onTermination([weakSelf = weak_from_this(), id] {
        if (const auto self = weakSelf.lock()) {
            self->remove(id);
        }
    });
}

void SampleFanout::yield(const PitchSample& sample)
{
    const std::lock_guard lock(m_lock);
    for (const Entry& entry : m_continuations) {
        entry.continuation->yield(sample);
    }
    m_latest = sample;
    if (m_latestWake && !m_latestWakePending) {
        m_latestWakePending = true;
        m_latestWake();
    }
}

void SampleFanout::setLatestWake(std::function<void()> wake)
{
    const std::lock_guard lock(m_lock);
    m_latestWake = std::move(wake);
    // A sample kept for the previous reader is dropped, and the next one wakes the new reader.
    m_latest.reset();
    m_latestWakePending = false;
}

std::optional<PitchSample> SampleFanout::takeLatest()
{
    const std::lock_guard lock(m_lock);
    m_latestWakePending = false;
    return std::exchange(m_latest, std::nullopt);
}

std::size_t SampleFanout::streamCount() const
{
    const std::lock_guard lock(m_lock);
    return m_continuations.size();
}

void SampleFanout::remove(std::uint64_t id)
{
    const std::lock_guard lock(m_lock);
    std::erase_if(m_continuations, [id](const Entry& entry) { return entry.id == id; });
}

} // namespace stelvane
