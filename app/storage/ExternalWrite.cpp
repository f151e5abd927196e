/*
 * Settles between threads whether a worker's body runs: beginning it and calling it off take the
 * same mutex, so callOffAndWait either prevents the body or waits for its end.
 */
#include "app/storage/ExternalWrite.h"

namespace stelvane {

ExternalWrite::ExternalWrite(std::function<void()> ended)
    : m_ended(std::move(ended))
{
}

bool ExternalWrite::run(const std::function<void()>& body)
{
    bool begun = false;
    {
        const std::lock_guard lock(m_mutex);
        begun = !m_calledOff.load();
        m_running = begun;
    }
    if (begun) {
        // The mutex is free meanwhile, so callOff can get through and the body sees it in
        // stillWanted.
        body();
        {
            const std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_idle.notify_all();
    }
    if (m_ended) {
        m_ended();
    }
    return begun;
}

void ExternalWrite::callOff()
{
    const std::lock_guard lock(m_mutex);
    m_calledOff.store(true);
}

void ExternalWrite::callOffAndWait()
{
    std::unique_lock lock(m_mutex);
    m_calledOff.store(true);
    m_idle.wait(lock, [this] { return !m_running; });
}

} // namespace stelvane
