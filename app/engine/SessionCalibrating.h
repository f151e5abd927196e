#pragma once

#include <functional>

class QObject;

namespace stelvane {

// What the calibration screen needs of the session engine: the calibrating mark, which mutes
// cues and holds off auto-start while the screen is open, and a fresh detector once a new
// calibration is stored. The session manager implements it; tests use a fake. Main thread only.
class SessionCalibrating {
public:
    virtual ~SessionCalibrating() = default;

    virtual bool isCalibrating() const = 0;
    virtual void setIsCalibrating(bool calibrating) = 0;
    virtual void stopAutoStartProbe() = 0;
    virtual void updateConnectionState() = 0;
    // Does nothing while no session runs.
    virtual void reloadDetector() = 0;
    virtual bool headphonesConnected() const = 0;
    // Runs `changed` on the main thread after headphonesConnected changed, for as long as
    // `context` exists.
    virtual void observeHeadphones(QObject* context, std::function<void()> changed) = 0;
};

} // namespace stelvane
