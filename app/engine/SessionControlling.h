#pragma once

#include "app/engine/AlertSuppression.h"
#include "app/engine/SessionPauseReason.h"

#include <optional>

namespace stelvane {

// The session engine as the lifecycle coordinator and the snooze controller drive it: pauses
// and resumes, the alert-suppression set, headphone arrivals and departures, auto-start. The
// session manager implements it; tests use a fake. Main thread only.
class SessionControlling {
public:
    virtual ~SessionControlling() = default;

    virtual bool isMonitoring() const = 0;
    virtual std::optional<SessionPauseReason> pauseReason() const = 0;
    virtual bool isOnBreak() const = 0;

    virtual AlertSuppression alertSuppression() const = 0;
    virtual void setAlertSuppression(AlertSuppression suppression) = 0;
    // A change to true ends a running disconnect grace; any change updates the connection state.
    virtual void setHeadphonesConnected(bool connected) = 0;
    // Setting it true also ends a running auto-start probe.
    virtual void setAutoStartSuppressed(bool suppressed) = 0;

    // A system pause never replaces a user pause; either reason ends a break uncounted.
    virtual void pause(SessionPauseReason reason) = 0;
    // A system resume leaves a user pause alone.
    virtual void resume(SessionPauseReason reason) = 0;
    virtual void startAutoStartProbe() = 0;
    // Headphones went away: ends a probe and, during a session, starts the disconnect grace.
    virtual void headphonesDidDisconnect() = 0;
    virtual void updateConnectionState() = 0;
};

} // namespace stelvane
