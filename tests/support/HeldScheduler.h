#pragma once

#include "app/foundation/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace stelvane::test {

// Real time for short delays, none for long ones: a call delayed by `threshold` or more waits
// until the test releases it. So a state that lasts for a long delay (a volume held down, say)
// lasts until the test has seen it, however slowly a loaded machine lets the test look.
class HeldScheduler final : public Scheduler {
public:
    explicit HeldScheduler(Scheduler& inner, std::chrono::nanoseconds threshold = std::chrono::seconds(1))
        : m_inner(inner)
        , m_threshold(threshold)
    {
    }

    Date now() const override { return m_inner.now(); }
    std::chrono::nanoseconds continuousNow() const override { return m_inner.continuousNow(); }

    TaskHandle schedule(std::chrono::nanoseconds delay, QObject* context, std::function<void()> callback) override
    {
        if (delay < m_threshold) {
            return m_inner.schedule(delay, context, std::move(callback));
        }
        auto call = std::make_shared<detail::ScheduledCall>();
        call->context = context;
        call->hasContext = context != nullptr;
        call->callback = std::move(callback);
        m_held.push_back(call);
        return TaskHandle(call);
    }

    // The held calls that are still to run.
    std::size_t heldCount() const
    {
        return static_cast<std::size_t>(
            std::ranges::count_if(m_held, [](const auto& call) { return TaskHandle(call).isPending(); }));
    }

    // Runs the held calls at the inner scheduler's next turn.
    void release()
    {
        for (auto& call : std::exchange(m_held, {})) {
            m_inner.schedule(std::chrono::nanoseconds::zero(), nullptr, [call] { call->fire(); });
        }
    }

private:
    Scheduler& m_inner;
    std::chrono::nanoseconds m_threshold;
    std::vector<std::shared_ptr<detail::ScheduledCall>> m_held;
};

} // namespace stelvane::test
