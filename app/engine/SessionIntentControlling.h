#pragma once

#include "app/services/HeadMotionOrigin.h"
#include "app/services/MotionAvailability.h"

namespace stelvane {

class SettingsStore;

// The session engine as the shortcut intents drive it: the flags they answer from and the three
// commands they run. The session manager implements it; tests use a fake. Main thread only.
class SessionIntentControlling {
public:
    virtual ~SessionIntentControlling() = default;

    virtual bool isMonitoring() const = 0;
    virtual bool isOnBreak() const = 0;
    virtual bool headphonesConnected() const = 0;
    // Where head motion comes from and whether its source can be used now, for a refusal that
    // says why none comes.
    virtual HeadMotionOrigin motionOrigin() const = 0;
    virtual MotionAvailability motionAvailability() const = 0;
    // Where the stored calibration is read.
    virtual const SettingsStore& settingsStore() const = 0;

    // isMonitoring is current when it returns.
    virtual void startMonitoring() = 0;
    // Does nothing when no session runs.
    virtual void stopMonitoring() = 0;
    // isOnBreak is current when it returns.
    virtual void startBreak() = 0;
};

} // namespace stelvane
