#pragma once

#include "app/engine/SessionPauseReason.h"
#include "app/foundation/Date.h"
#include "app/model/PostureState.h"

#include <functional>
#include <optional>

class QObject;

namespace stelvane {

// The running session as the widget snapshot shows it, and word of its changes. The session
// manager implements it; tests use a fake. Main thread only.
class LiveSessionProviding {
public:
    virtual ~LiveSessionProviding() = default;

    virtual bool isMonitoring() const = 0;
    virtual std::optional<SessionPauseReason> pauseReason() const = 0;
    virtual PostureState postureState() const = 0;
    virtual std::optional<Date> sessionStart() const = 0;
    // Seconds.
    virtual double goodPostureDuration() const = 0;
    virtual double poorPostureDuration() const = 0;
    virtual double currentNeckLoadKg() const = 0;
    // The running session has judged a sample since its start; before that its neck load is
    // the starting 0, not an estimate.
    virtual bool hasJudgedSample() const = 0;

    // Runs `changed` on the main thread after isMonitoring, pauseReason or postureState
    // changed, for as long as `context` exists.
    virtual void observeLiveState(QObject* context, std::function<void()> changed) = 0;
};

} // namespace stelvane
