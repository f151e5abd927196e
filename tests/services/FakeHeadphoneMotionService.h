#pragma once

#include "app/services/HeadphoneMotionService.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace stelvane::test {

// A head-motion source whose readings and connect calls come from a thread of its own, as a
// real source's do. The test keeps a raw pointer after handing it to the manager.
class FakeHeadphoneMotionService final : public HeadphoneMotionService {
public:
    MotionAuthorization authorization = MotionAuthorization::authorized;
    bool deviceMotionAvailable = true;
    HeadMotionOrigin sourceOrigin;
    int startCalls = 0;
    int stopCalls = 0;
    int retries = 0;

    MotionAuthorization authorizationStatus() const override { return authorization; }
    bool isDeviceMotionAvailable() const override { return deviceMotionAvailable; }
    void retryUnavailable() override { ++retries; }
    HeadMotionOrigin origin() const override { return sourceOrigin; }

    void setDelegate(HeadphoneMotionDelegate* delegate) override
    {
        const std::lock_guard lock(m_lock);
        m_delegate = delegate;
    }

    void startDeviceMotionUpdates(UpdateHandler handler) override
    {
        const std::lock_guard lock(m_lock);
        ++startCalls;
        m_handler = std::move(handler);
    }

    void stopDeviceMotionUpdates() override
    {
        const std::lock_guard lock(m_lock);
        ++stopCalls;
        m_handler = nullptr;
    }

    bool isUpdating()
    {
        const std::lock_guard lock(m_lock);
        return m_handler != nullptr;
    }

    // Delivers the readings from another thread and returns once they are all handed over;
    // without running updates they are lost, as with real hardware.
    void push(std::vector<std::optional<DeviceMotion>> readings)
    {
        std::thread([this, readings = std::move(readings)] {
            for (const auto& reading : readings) {
                const std::lock_guard lock(m_lock);
                if (m_handler) {
                    m_handler(reading);
                }
            }
        }).join();
    }

    void connectHeadset() { callDelegate(&HeadphoneMotionDelegate::headphoneDidConnect); }
    void disconnectHeadset() { callDelegate(&HeadphoneMotionDelegate::headphoneDidDisconnect); }
    // The source becomes usable, or stops being so, and says so from its own thread.
    void changeAvailability(bool available)
    {
        deviceMotionAvailable = available;
        callDelegate(&HeadphoneMotionDelegate::headphoneAvailabilityDidChange);
    }

private:
    void callDelegate(void (HeadphoneMotionDelegate::*call)())
    {
        std::thread([this, call] {
            const std::lock_guard lock(m_lock);
            if (m_delegate) {
                (m_delegate->*call)();
            }
        }).join();
    }

    std::mutex m_lock;
    HeadphoneMotionDelegate* m_delegate = nullptr;
    UpdateHandler m_handler;
};

// A reading with attitude pitch `pitch` (head up positive) and distinct other fields.
inline DeviceMotion reading(double pitch, double timestamp)
{
    return DeviceMotion{
        .attitude = {.pitch = pitch, .yaw = 0.1, .roll = -0.05}, .gravity = {0.01, 0.2, -0.98}, .timestamp = timestamp};
}

} // namespace stelvane::test
