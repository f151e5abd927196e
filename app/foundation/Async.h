#pragma once

#include "app/foundation/Scheduler.h"

#include <QObject>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Coroutines on the main thread over the Scheduler seam, for multi-step work with waits in
// between (hardware round trips, sleeps). A flow is started by a FlowScope and resumes only
// from the scheduler or from a reply on the main thread. Cancelling a flow is a request: it
// notices at its own checks, and a cancellable sleep ends early. When the scope is destroyed
// its flows are destroyed where they stand and never resume.
namespace stelvane {

struct FlowState {
    // What the flow's scheduled calls are bound to; it lives as long as the flow's scope.
    QObject* context = nullptr;
    bool cancelled = false;
    bool finished = false;
    bool abandoned = false;
    // Set while the flow sleeps: ends the sleep early.
    std::function<void()> wakeEarly;
};

namespace detail {

struct FlowPromiseBase {
    std::shared_ptr<FlowState> state;
    std::coroutine_handle<> continuation;

    void unhandled_exception() noexcept { std::terminate(); }
};

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }

    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept
    {
        auto& promise = handle.promise();
        if (promise.continuation) {
            return promise.continuation;
        }
        if (promise.state) {
            promise.state->finished = true;
        }
        return std::noop_coroutine();
    }

    void await_resume() const noexcept { }
};

template <class T>
struct ValuePromise : FlowPromiseBase {
    std::optional<T> value;

    template <class U>
    void return_value(U&& result)
    {
        value.emplace(std::forward<U>(result));
    }
};

template <>
struct ValuePromise<void> : FlowPromiseBase {
    void return_void() { }
};

inline void resumeFlow(const std::shared_ptr<FlowState>& state, std::coroutine_handle<> handle)
{
    if (!state->abandoned) {
        handle.resume();
    }
}

} // namespace detail

class FlowScope;

// A lazily started coroutine; `co_await` on it runs it as part of the awaiting flow (sharing
// its cancellation) and gives its result.
template <class T = void>
class [[nodiscard]] Async {
public:
    struct promise_type : detail::ValuePromise<T> {
        Async get_return_object() { return Async(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        detail::FinalAwaiter final_suspend() noexcept { return {}; }
    };

    Async(Async&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    {
    }
    Async& operator=(Async&&) = delete;
    ~Async()
    {
        if (m_handle) {
            m_handle.destroy();
        }
    }

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> parent) noexcept
    {
        m_handle.promise().state = parent.promise().state;
        m_handle.promise().continuation = parent;
        return m_handle;
    }

    T await_resume()
    {
        if constexpr (!std::is_void_v<T>) {
            return std::move(*m_handle.promise().value);
        }
    }

private:
    friend class FlowScope;

    explicit Async(std::coroutine_handle<promise_type> handle)
        : m_handle(handle)
    {
    }

    std::coroutine_handle<promise_type> m_handle;
};

// Refers to one flow started by a FlowScope. Copies refer to the same flow.
class FlowHandle {
public:
    FlowHandle() = default;
    explicit FlowHandle(std::shared_ptr<FlowState> state)
        : m_state(std::move(state))
    {
    }

    // Asks the flow to stop; a sleeping flow wakes at the scheduler's next turn.
    void cancel()
    {
        if (!m_state || m_state->cancelled) {
            return;
        }
        m_state->cancelled = true;
        if (auto wake = std::exchange(m_state->wakeEarly, nullptr)) {
            wake();
        }
    }

private:
    std::shared_ptr<FlowState> m_state;
};

// Owns top-level flows. Each starts at the scheduler's next turn, never inside spawn().
class FlowScope {
public:
    explicit FlowScope(Scheduler& scheduler)
        : m_scheduler(scheduler)
    {
    }
    FlowScope(const FlowScope&) = delete;
    FlowScope& operator=(const FlowScope&) = delete;

    ~FlowScope()
    {
        for (auto& root : m_roots) {
            root->state->abandoned = true;
            root->state->wakeEarly = nullptr;
            root->start.cancel();
        }
        m_roots.clear();
    }

    FlowHandle spawn(Async<void> flow)
    {
        std::erase_if(m_roots, [](const auto& root) { return root->state->finished; });
        auto state = std::make_shared<FlowState>();
        state->context = &m_context;
        auto handle = flow.m_handle;
        handle.promise().state = state;
        auto start = m_scheduler.schedule(
            std::chrono::nanoseconds::zero(), &m_context, [state, handle] { detail::resumeFlow(state, handle); });
        m_roots.push_back(std::make_unique<Root>(Root{std::move(flow), state, start}));
        return FlowHandle(state);
    }

private:
    struct Root {
        Async<void> flow;
        std::shared_ptr<FlowState> state;
        TaskHandle start;
    };

    Scheduler& m_scheduler;
    // Pending calls of the flows die with it.
    QObject m_context;
    std::vector<std::unique_ptr<Root>> m_roots;
};

// `co_await currentFlow()` gives the state of the running flow without suspending.
struct CurrentFlowAwaiter {
    std::shared_ptr<FlowState> state;

    bool await_ready() const noexcept { return false; }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> handle) noexcept
    {
        state = handle.promise().state;
        return false;
    }
    std::shared_ptr<FlowState> await_resume() { return std::move(state); }
};

inline CurrentFlowAwaiter currentFlow()
{
    return {};
}

// Sleeps on the continuous clock; a cancelled flow does not sleep, and cancelling ends the
// sleep at the scheduler's next turn.
class SleepAwaiter {
public:
    SleepAwaiter(Scheduler& scheduler, std::chrono::nanoseconds duration)
        : m_scheduler(scheduler)
        , m_duration(duration)
    {
    }

    bool await_ready() const noexcept { return m_duration <= std::chrono::nanoseconds::zero(); }

    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> handle)
    {
        auto state = handle.promise().state;
        if (state->cancelled) {
            return false;
        }
        // The wake-up runs once, whichever of the timer and an early wake comes first.
        auto woken = std::make_shared<bool>(false);
        auto wake = [state, handle, woken] {
            if (std::exchange(*woken, true)) {
                return;
            }
            state->wakeEarly = nullptr;
            detail::resumeFlow(state, handle);
        };
        auto timer = m_scheduler.schedule(m_duration, state->context, wake);
        state->wakeEarly = [&scheduler = m_scheduler, context = state->context, timer, wake]() mutable {
            timer.cancel();
            scheduler.schedule(std::chrono::nanoseconds::zero(), context, wake);
        };
        return true;
    }

    void await_resume() const noexcept { }

private:
    Scheduler& m_scheduler;
    std::chrono::nanoseconds m_duration;
};

inline SleepAwaiter sleepFor(Scheduler& scheduler, std::chrono::nanoseconds duration)
{
    return SleepAwaiter(scheduler, duration);
}

// Awaits a callback-style operation: `start` is given the reply function and must call it at
// most once, later, on the main thread. A reply for an abandoned flow is dropped.
template <class T>
class ReplyAwaiter {
public:
    using Start = std::function<void(std::function<void(T)>)>;

    explicit ReplyAwaiter(Start start)
        : m_start(std::move(start))
    {
    }

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> handle)
    {
        auto state = handle.promise().state;
        auto answered = std::make_shared<bool>(false);
        m_start([this, state, handle, answered](T value) {
            if (std::exchange(*answered, true) || state->abandoned) {
                return;
            }
            m_result.emplace(std::move(value));
            handle.resume();
        });
    }

    T await_resume() { return std::move(*m_result); }

private:
    Start m_start;
    std::optional<T> m_result;
};

} // namespace stelvane
