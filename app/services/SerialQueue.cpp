/*
 * Passes jobs from posting threads to a single worker through a deque. The mutex guarding the
 * deque also guards the stop flag, so a late post is discarded.
 */
#include "app/services/SerialQueue.h"

#include <pthread.h>

namespace stelvane {

// The class declares m_thread last, so the mutex, deque and name exist before work() starts using
// them.
SerialQueue::SerialQueue(std::string threadName)
    : m_threadName(std::move(threadName))
    , m_thread([this] { work(); })
{
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialQueue::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialQueue::work()
{
    // Linux keeps at most 15 characters of a thread name.
    pthread_setname_np(pthread_self(), m_threadName.substr(0, 15).c_str());
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Called with the mutex released, so a job may post further jobs without deadlocking.
        job();
    }
}

} // namespace stelvane
