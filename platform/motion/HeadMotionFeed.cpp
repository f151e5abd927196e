/*
 * Runs a motion source on a worker thread and passes its reports to a delegate and an update
 * handler. The source reports through deliver(), setConnected() and availabilityChanged().
 * Delegate and handler are called with their own lock held, so a delegate must not call
 * setDelegate() from a callback, nor a handler start or stop updates.
 */
#include "platform/motion/HeadMotionFeed.h"

#include "app/foundation/Logging.h"

#include <pthread.h>

namespace stelvane {

HeadMotionFeed::HeadMotionFeed(std::unique_ptr<MotionFeedSource> source)
    : m_source(std::move(source))
{
    m_worker = std::jthread([this](std::stop_token stop) {
        pthread_setname_np(pthread_self(), "stelvane-motion");
        m_source->run(stop, *this);
        // Covers a source that returns while still connected; if it had already reported the
        // disconnect, this does nothing.
        setConnected(false);
    });
}

HeadMotionFeed::~HeadMotionFeed()
{
    // The worker uses the source, so it ends before the source goes.
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

MotionAuthorization HeadMotionFeed::authorizationStatus() const
{
    return MotionAuthorization::authorized;
}

bool HeadMotionFeed::isDeviceMotionAvailable() const
{
    return m_source->isAvailable();
}

void HeadMotionFeed::retryUnavailable()
{
    m_source->retry();
}

HeadMotionOrigin HeadMotionFeed::origin() const
{
    return m_source->origin();
}

void HeadMotionFeed::setDelegate(HeadphoneMotionDelegate* delegate)
{
    const std::lock_guard lock(m_delegateLock);
    m_delegate = delegate;
    // Shares its lock with setConnected(), so a connection arriving at this moment is reported by
    // one of the two, not both.
    if (m_delegate && m_connected) {
        m_delegate->headphoneDidConnect();
    }
}

void HeadMotionFeed::startDeviceMotionUpdates(UpdateHandler handler)
{
    {
        const std::lock_guard lock(m_handlerLock);
        if (m_handler) {
            qCWarning(lcMotion) << "Motion updates are already on";
            return;
        }
        m_handler = std::move(handler);
    }
    // Comes after the handler is stored, so the first reading finds it.
    m_source->setListening(true);
}

void HeadMotionFeed::stopDeviceMotionUpdates()
{
    m_source->setListening(false);
    const std::lock_guard lock(m_handlerLock);
    m_handler = nullptr;
}

void HeadMotionFeed::deliver(const DeviceMotion& motion)
{
    const std::lock_guard lock(m_handlerLock);
    if (m_handler) {
        m_handler(motion);
    }
}

void HeadMotionFeed::setConnected(bool connected)
{
    const std::lock_guard lock(m_delegateLock);
    if (m_connected == connected) {
        return;
    }
    m_connected = connected;
    if (!m_delegate) {
        return;
    }
    if (connected) {
        m_delegate->headphoneDidConnect();
    } else {
        m_delegate->headphoneDidDisconnect();
    }
}

void HeadMotionFeed::availabilityChanged()
{
    const std::lock_guard lock(m_delegateLock);
    if (m_delegate) {
        m_delegate->headphoneAvailabilityDidChange();
    }
}

} // namespace stelvane
