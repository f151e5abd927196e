#pragma once

#include <QObject>

namespace stelvane {

// Screen lock, display sleep and system sleep as the session lifecycle sees them. The two
// probes answer the last known state: false until a source has said otherwise, so a machine
// without any such source counts as unlocked and awake. A source that learns its initial
// state after construction announces it through the same signals. Main thread only.
class SystemStateEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isScreenLocked() const = 0;
    // Every display is dark (blanked or powered down).
    virtual bool areScreensAsleep() const = 0;

Q_SIGNALS:
    void screensDidSleep();
    void screensDidWake();
    // The machine is about to suspend.
    void willSleep();
    void didWake();
    void screenLocked();
    void screenUnlocked();
};

} // namespace stelvane
