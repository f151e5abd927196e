/*
 * Runs delayed callbacks against two clocks that stand still until advanced. schedule() queues a
 * call under its due time on the continuous clock, and advance() steps both clocks from one due
 * call to the next, firing each. The wall clock plays no part in what is due, so setWallClock()
 * neither hurries nor delays queued work.
 */
#include "app/foundation/VirtualScheduler.h"

#include "app/foundation/Rounding.h"

#include <QtGlobal>

namespace stelvane {

VirtualScheduler::VirtualScheduler(Date start)
    : m_wall(start)
{
}

Date VirtualScheduler::now() const
{
    return m_wall;
}

std::chrono::nanoseconds VirtualScheduler::continuousNow() const
{
    return m_continuous;
}

TaskHandle VirtualScheduler::schedule(std::chrono::nanoseconds delay, QObject* context, std::function<void()> callback)
{
    auto call = std::make_shared<detail::ScheduledCall>();
    call->context = context;
    call->hasContext = context != nullptr;
    call->callback = std::move(callback);
    // A negative delay counts as zero, so no call is due before the present.
    const auto due = m_continuous + std::max(delay, std::chrono::nanoseconds::zero());
    m_queue.emplace(std::pair{due, m_sequence++}, call);
    return TaskHandle(call);
}

void VirtualScheduler::advance(std::chrono::nanoseconds by)
{
    const auto target = m_continuous + std::max(by, std::chrono::nanoseconds::zero());
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        // Taken out before it fires, as the callback may add to the queue. Work it schedules up to
        // the target runs in this same loop.
        auto node = m_queue.extract(m_queue.begin());
        const auto step = node.key().first - m_continuous;
        m_continuous = node.key().first;
        m_wall = m_wall.addingSeconds(std::chrono::duration<double>(step).count());
        node.mapped()->fire();
    }
    // Covers what is left after the last due call: advancing 10 ns with one call due at 4 moves
    // the clocks by 4, then by 6.
    m_wall = m_wall.addingSeconds(std::chrono::duration<double>(target - m_continuous).count());
    m_continuous = target;
}

void VirtualScheduler::advanceSeconds(double seconds)
{
    // Test input; an impossible span is a bug in the test, so fail loudly.
    const auto span = nanosecondsFromSeconds(seconds);
    Q_ASSERT_X(span.has_value(), "VirtualScheduler::advanceSeconds", "span not finite or out of range");
    advance(span.value_or(std::chrono::nanoseconds::zero()));
}

void VirtualScheduler::runDue()
{
    advance(std::chrono::nanoseconds::zero());
}

void VirtualScheduler::setWallClock(Date wall)
{
    m_wall = wall;
}

std::size_t VirtualScheduler::pendingCount() const
{
    std::size_t count = 0;
    for (const auto& [key, call] : m_queue) {
        // Cancelled calls stay queued until their due time, so the queue's size would count too
        // many.
        if (!call->cancelled && !call->finished) {
            ++count;
        }
    }
    return count;
}

} // namespace stelvane
