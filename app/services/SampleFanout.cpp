#include "app/services/SampleFanout.h"

#include "app/services/SampleStream.h"

#include <algorithm>

namespace stelvane {

void SampleFanout::add(const std::shared_ptr<SampleContinuation>& continuation)
{
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(m_lock);
        id = m_nextId++;
        m_continuations.push_back({id, continuation});
    }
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
