#pragma once

#include "app/foundation/Clock.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class QObject;

namespace stelvane {

namespace detail {
struct ScheduledCall {
    QPointer<QObject> context;
    std::function<void()> callback;
    bool hasContext = false;
    bool cancelled = false;
    bool finished = false;
    // Set by a scheduler that holds resources for the call (a timer); run once on cancel.
    std::function<void()> release;

    // Runs the callback once, unless cancelled or its context is gone.
    void fire();
};
} // namespace detail

// A handle to one delayed callback. Copies refer to the same call; dropping the handle does
// not cancel it. Cancelling is safe at any time, also from inside the callback itself.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::ScheduledCall> call);

    void cancel();
    // True while the callback is still to run.
    bool isPending() const;
    bool isValid() const { return m_call != nullptr; }

    friend bool operator==(const TaskHandle& a, const TaskHandle& b) { return a.m_call == b.m_call; }

private:
    std::shared_ptr<detail::ScheduledCall> m_call;
};

// Clocks plus delayed callbacks on the main thread. A callback whose context object has been
// destroyed never runs. Durations are measured on the continuous clock.
class Scheduler : public Clock {
public:
    virtual TaskHandle schedule(std::chrono::nanoseconds delay, QObject* context, std::function<void()> callback) = 0;
    // As schedule, for work that may run up to `slack` late so that the system can gather
    // wake-ups; never early. Without an override it runs on time.
    virtual TaskHandle scheduleWithSlack(std::chrono::nanoseconds delay, std::chrono::nanoseconds slack,
        QObject* context, std::function<void()> callback)
    {
        static_cast<void>(slack);
        return schedule(delay, context, std::move(callback));
    }
};

} // namespace stelvane
