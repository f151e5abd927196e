#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace stelvane {

// A long transaction that a worker runs through a connection of its own, holding the store's
// write lock meanwhile (an import's insert). The worker runs it through `run` and asks
// `stillWanted` between its steps; any thread may call it off, and the main thread may then
// wait until the worker holds nothing. Thread-safe.
class ExternalWrite {
public:
    // `ended` is called on the worker's thread once `run` is over, whether its body ran or not.
    explicit ExternalWrite(std::function<void()> ended = {});

    ExternalWrite(const ExternalWrite&) = delete;
    ExternalWrite& operator=(const ExternalWrite&) = delete;

    // Worker: runs `body` unless the write was called off first, then calls `ended`. False when
    // the body did not run.
    bool run(const std::function<void()>& body);
    // False once called off: the body stops at its next step and rolls back.
    bool stillWanted() const { return !m_calledOff.load(); }

    // Any thread. A body not yet begun never runs.
    void callOff();
    // The same, then returns once no body runs: at once when none had begun, else when the
    // running one has returned (its transaction rolled back, or committed when it was past
    // its last question).
    void callOffAndWait();

private:
    std::function<void()> m_ended;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    // Set under the mutex, so that a body cannot begin after a caller found none running.
    std::atomic<bool> m_calledOff = false;
    bool m_running = false;
};

} // namespace stelvane
