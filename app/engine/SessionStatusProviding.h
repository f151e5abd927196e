#pragma once

#include "app/engine/SessionPauseReason.h"
#include "app/model/PostureState.h"
#include "app/services/HeadMotionOrigin.h"
#include "app/services/MotionAvailability.h"

#include <functional>
#include <optional>

class QObject;

namespace stelvane {

// The running session as the tray and the Today screen read it, and the start they offer. The
// session manager implements it; tests use a fake. Main thread only.
class SessionStatusProviding {
public:
    virtual ~SessionStatusProviding() = default;

    virtual bool isMonitoring() const = 0;
    virtual std::optional<SessionPauseReason> pauseReason() const = 0;
    virtual PostureState postureState() const = 0;
    // Radians, looking down positive.
    virtual double currentPitchDelta() const = 0;
    virtual bool headphonesConnected() const = 0;
    // Where head motion comes from and whether its source can be used now, for the texts that
    // say why none comes (HeadMotionOrigin::missingMotionText).
    virtual HeadMotionOrigin motionOrigin() const = 0;
    virtual MotionAvailability motionAvailability() const = 0;
    // Good share of monitored time, 0 to 1; absent when not monitoring or under 20 s monitored.
    virtual std::optional<double> goodPostureRatio() const = 0;
    // Kilograms.
    virtual double currentNeckLoadKg() const = 0;
    virtual double peakNeckLoadKg() const = 0;

    // Does nothing while monitoring or without a stored calibration.
    virtual void startMonitoring() = 0;
    // A fixed session in progress for screenshots; no motion starts.
    virtual void applyScreenshotState() = 0;

    // Runs `changed` on the main thread after any of the values above changed, for as long as
    // `context` exists.
    virtual void observeStatus(QObject* context, std::function<void()> changed) = 0;
};

} // namespace stelvane
