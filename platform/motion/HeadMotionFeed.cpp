#include "platform/motion/HeadMotionFeed.h"

#include "app/foundation/Logging.h"

#include <pthread.h>

namespace stelvane {

HeadMotionFeed::HeadMotionFeed(std::unique_ptr<MotionFeedSource> source)
    : m_source(std::move(source))
{
}

HeadMotionFeed::~HeadMotionFeed()
{
    // The worker uses the source, so it ends before the source goes.
    stopDeviceMotionUpdates();
}

MotionAuthorization HeadMotionFeed::authorizationStatus() const
{
    return MotionAuthorization::authorized;
}

bool HeadMotionFeed::isDeviceMotionAvailable() const
{
    return m_source->isAvailable();
}

void HeadMotionFeed::setDelegate(HeadphoneMotionDelegate* delegate)
{
    const std::lock_guard lock(m_delegateLock);
    m_delegate = delegate;
}

void HeadMotionFeed::startDeviceMotionUpdates(UpdateHandler handler)
{
    if (m_worker.joinable()) {
        qCWarning(lcMotion) << "Motion updates are already on";
        return;
    }
    m_handler = std::move(handler);
    m_source->willStart();
    m_worker = std::jthread([this](std::stop_token stop) {
        pthread_setname_np(pthread_self(), "stelvane-motion");
        m_source->run(stop, *this);
        setConnected(false);
    });
}

void HeadMotionFeed::stopDeviceMotionUpdates()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
    m_handler = nullptr;
}

void HeadMotionFeed::deliver(const DeviceMotion& motion)
{
    m_handler(motion);
}

void HeadMotionFeed::setConnected(bool connected)
{
    if (m_connected == connected) {
        return;
    }
    m_connected = connected;
    const std::lock_guard lock(m_delegateLock);
    if (!m_delegate) {
        return;
    }
    if (connected) {
        m_delegate->headphoneDidConnect();
    } else {
        m_delegate->headphoneDidDisconnect();
    }
}

} // namespace stelvane
