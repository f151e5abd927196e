#pragma once

#include "app/services/HeadphoneMotionService.h"
#include "platform/motion/MotionFeedSource.h"

#include <memory>
#include <mutex>
#include <thread>

namespace stelvane {

// Our head-motion source: a MotionFeedSource run on a worker thread of its own from
// construction to destruction, so a head tracker started before or after the app is noticed
// without anybody asking for motion. Updates only decide whether readings are handed on. No
// permission is needed; motion is available when the source is, and the worker runs also while
// it is not, so a source can become usable (a port another program let go of) or log why it is
// not. The headset counts as disconnected whenever the source says so or the worker has ended.
class HeadMotionFeed final : public HeadphoneMotionService, private MotionFeedSink {
public:
    explicit HeadMotionFeed(std::unique_ptr<MotionFeedSource> source);
    ~HeadMotionFeed() override;

    MotionAuthorization authorizationStatus() const override;
    bool isDeviceMotionAvailable() const override;
    void retryUnavailable() override;
    HeadMotionOrigin origin() const override;
    // A delegate set while the headset is connected is told so at once.
    void setDelegate(HeadphoneMotionDelegate* delegate) override;
    void startDeviceMotionUpdates(UpdateHandler handler) override;
    void stopDeviceMotionUpdates() override;

private:
    void deliver(const DeviceMotion& motion) override;
    void setConnected(bool connected) override;
    void availabilityChanged() override;

    std::unique_ptr<MotionFeedSource> m_source;
    std::mutex m_delegateLock;
    HeadphoneMotionDelegate* m_delegate = nullptr;
    bool m_connected = false; // under m_delegateLock
    // Held while a reading is handed over, so once updates stop the handler is never called.
    std::mutex m_handlerLock;
    UpdateHandler m_handler;
    std::jthread m_worker;
};

} // namespace stelvane
