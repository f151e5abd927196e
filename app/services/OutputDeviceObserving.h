#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace stelvane {

// Whether the headset that gives head motion is there, and what it is called: the default
// audio output when that is a pair of headphones (HeadphoneDeviceMonitor), or the head-motion
// feed itself (MotionHeadsetMonitor). Lives on the main thread. The session lifecycle sets the
// two actions, then calls start(); at shutdown it clears them and calls stop().
class OutputDeviceObserving : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isHeadphonesConnected READ isHeadphonesConnected NOTIFY isHeadphonesConnectedChanged)
    Q_PROPERTY(std::optional<QString> outputDeviceName READ outputDeviceName NOTIFY outputDeviceNameChanged)

public:
    using Action = std::function<void()>;

    using QObject::QObject;

    virtual bool isHeadphonesConnected() const = 0;
    // Absent when there is no default output or it has no name.
    virtual std::optional<QString> outputDeviceName() const = 0;

    // The lifecycle coordinator's two handlers, beside isHeadphonesConnectedChanged, which the
    // screens observe: a connect starts the auto-start probe and a disconnect the session's
    // grace period, each exactly once per real change and only while the coordinator has them
    // installed (it clears them at shutdown, which a signal connection would not say).
    //
    // Called after isHeadphonesConnected has turned true.
    const Action& onConnect() const { return m_onConnect; }
    void setOnConnect(Action action) { m_onConnect = std::move(action); }
    // Called after isHeadphonesConnected has turned false.
    const Action& onDisconnect() const { return m_onDisconnect; }
    void setOnDisconnect(Action action) { m_onDisconnect = std::move(action); }

    // Begins following the headset and reads it once; a second start only re-reads.
    virtual void start() = 0;
    // Stops following changes; the current answer and the actions stay as they are.
    virtual void stop() = 0;
    // Re-reads the headset's state now.
    virtual void refresh() = 0;

Q_SIGNALS:
    void isHeadphonesConnectedChanged();
    void outputDeviceNameChanged();

protected:
    // For an implementation whose answer has just turned: tells the observers, then calls the
    // matching action.
    void announceConnection(bool connected)
    {
        Q_EMIT isHeadphonesConnectedChanged();
        // A copy, so that an action may replace itself while it runs.
        const Action action = connected ? m_onConnect : m_onDisconnect;
        if (action) {
            action();
        }
    }

private:
    Action m_onConnect;
    Action m_onDisconnect;
};

} // namespace stelvane
