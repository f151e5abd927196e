/*
 * Ends a shared delayed call at most once, through fire() or cancel(), whichever comes first
 * leaving the later one nothing to run.
 */
#include "app/foundation/Scheduler.h"

#include <QObject>

#include <utility>

namespace stelvane {

void detail::ScheduledCall::fire()
{
    // hasContext tells a destroyed context from one that was never given, since both read as null
    // here.
    if (cancelled || finished || (hasContext && context.isNull())) {
        finished = true;
        callback = nullptr;
        release = nullptr;
        return;
    }
    // Marked before the callback runs, so a cancel() from inside it does nothing.
    finished = true;
    release = nullptr;
    // Move the callback out first: it may cancel its own handle or schedule new work.
    auto run = std::move(callback);
    callback = nullptr;
    run();
}

TaskHandle::TaskHandle(std::shared_ptr<detail::ScheduledCall> call)
    : m_call(std::move(call))
{
}

void TaskHandle::cancel()
{
    if (m_call && !m_call->finished && !m_call->cancelled) {
        m_call->cancelled = true;
        m_call->callback = nullptr;
        if (auto release = std::exchange(m_call->release, nullptr)) {
            release();
        }
    }
}

bool TaskHandle::isPending() const
{
    return m_call && !m_call->cancelled && !m_call->finished;
}

} // namespace stelvane
