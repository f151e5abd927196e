#pragma once

#include "app/services/HeadphoneMotionService.h"
#include "platform/motion/MotionFeedSource.h"

#include <memory>
#include <mutex>
#include <thread>

namespace stelvane {

// Our head-motion source: a MotionFeedSource run on a worker thread of its own while updates
// are on. No permission is needed; motion is available when the source is. The headset counts
// as disconnected whenever the worker is not running.
class HeadMotionFeed final : public HeadphoneMotionService, private MotionFeedSink {
public:
    explicit HeadMotionFeed(std::unique_ptr<MotionFeedSource> source);
    ~HeadMotionFeed() override;

    MotionAuthorization authorizationStatus() const override;
    bool isDeviceMotionAvailable() const override;
    void setDelegate(HeadphoneMotionDelegate* delegate) override;
    void startDeviceMotionUpdates(UpdateHandler handler) override;
    void stopDeviceMotionUpdates() override;

private:
    void deliver(const DeviceMotion& motion) override;
    void setConnected(bool connected) override;

    std::unique_ptr<MotionFeedSource> m_source;
    std::mutex m_delegateLock;
    HeadphoneMotionDelegate* m_delegate = nullptr;
    // Set before the worker starts and cleared after it has ended; the worker only reads it.
    UpdateHandler m_handler;
    bool m_connected = false; // the worker's
    std::jthread m_worker;
};

} // namespace stelvane
