#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace stelvane {

// One worker thread that runs jobs one at a time, in the order they were handed over.
// Destroying the queue drops the jobs that have not started and waits for the running one.
class SerialQueue {
public:
    explicit SerialQueue(std::string threadName);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> job);

    // Runs `job` after every job handed over before it and waits for its result at most
    // `limit`. Gives none when the limit passes first; the job then never starts, or, when it
    // is already running, finishes unobserved.
    template <class T>
    std::optional<T> runAndWait(std::function<T()> job, std::chrono::milliseconds limit);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::string m_threadName;
    std::thread m_thread;
};

template <class T>
std::optional<T> SerialQueue::runAndWait(std::function<T()> job, std::chrono::milliseconds limit)
{
    enum class Stage { waiting, running, finished, abandoned };
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        Stage stage = Stage::waiting;
        std::optional<T> result;
    };
    auto shared = std::make_shared<Shared>();
    post([shared, job = std::move(job)] {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stage == Stage::abandoned) {
                return;
            }
            shared->stage = Stage::running;
        }
        T result = job();
        {
            std::lock_guard lock(shared->mutex);
            shared->result = std::move(result);
            shared->stage = Stage::finished;
        }
        shared->finished.notify_all();
    });

    std::unique_lock lock(shared->mutex);
    if (!shared->finished.wait_for(lock, limit, [&] { return shared->stage == Stage::finished; })) {
        if (shared->stage == Stage::waiting) {
            shared->stage = Stage::abandoned;
        }
        return std::nullopt;
    }
    return std::move(shared->result);
}

} // namespace stelvane
