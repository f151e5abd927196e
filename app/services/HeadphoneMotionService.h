#pragma once

#include "app/model/GravityVector.h"
#include "app/services/HeadMotionOrigin.h"

#include <functional>
#include <optional>

namespace stelvane {

// Whether the user lets the app read head motion.
enum class MotionAuthorization { notDetermined, restricted, denied, authorized };

// Head attitude in radians as the headphones report it: pitch positive when the head tilts up.
struct Attitude {
    double pitch = 0.0;
    double yaw = 0.0;
    double roll = 0.0;

    friend bool operator==(const Attitude&, const Attitude&) = default;
};

// One reading: attitude, gravity in g along the headphone axes, and the timestamp in seconds
// on the source's monotonic clock.
struct DeviceMotion {
    Attitude attitude;
    GravityVector gravity;
    double timestamp = 0.0;

    friend bool operator==(const DeviceMotion&, const DeviceMotion&) = default;
};

// Told when a headset comes and goes, also while no updates are on. Calls may arrive on any
// thread.
class HeadphoneMotionDelegate {
public:
    virtual ~HeadphoneMotionDelegate() = default;
    virtual void headphoneDidConnect() = 0;
    virtual void headphoneDidDisconnect() = 0;
    // isDeviceMotionAvailable changed: the source became usable, or stopped being so.
    virtual void headphoneAvailabilityDidChange() = 0;
};

// The machine's head-motion source, driven by the motion manager on the main thread.
class HeadphoneMotionService {
public:
    // A reading, or nothing when the source reports an error instead.
    using UpdateHandler = std::function<void(const std::optional<DeviceMotion>&)>;

    virtual ~HeadphoneMotionService() = default;

    virtual MotionAuthorization authorizationStatus() const = 0;
    virtual bool isDeviceMotionAvailable() const = 0;
    // Asks a source that cannot be used now (a port another program holds) to try again at
    // once; a change comes later through the delegate. Sources that cannot retry ignore it.
    virtual void retryUnavailable() { }
    // What the motion comes from; a headset's own sensors unless the source says otherwise.
    virtual HeadMotionOrigin origin() const { return {}; }
    // Once this returns, the previous delegate is never called again.
    virtual void setDelegate(HeadphoneMotionDelegate* delegate) = 0;
    // Readings arrive on the service's own worker thread, one at a time.
    virtual void startDeviceMotionUpdates(UpdateHandler handler) = 0;
    // Once this returns, the handler is never called again.
    virtual void stopDeviceMotionUpdates() = 0;
};

} // namespace stelvane
