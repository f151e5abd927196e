#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace stelvane {

// Whether the default audio output is a pair of headphones, and what it is called. Lives on
// the main thread. The session lifecycle sets the two actions, then calls start(); at
// shutdown it clears them and calls stop().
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
    virtual const Action& onConnect() const = 0;
    virtual void setOnConnect(Action action) = 0;
    // Called after isHeadphonesConnected has turned false.
    virtual const Action& onDisconnect() const = 0;
    virtual void setOnDisconnect(Action action) = 0;

    // Begins following the default output and reads it once; a second start only re-reads.
    virtual void start() = 0;
    // Stops following changes; the current answer and the actions stay as they are.
    virtual void stop() = 0;
    // Re-reads the default output now.
    virtual void refresh() = 0;

Q_SIGNALS:
    void isHeadphonesConnectedChanged();
    void outputDeviceNameChanged();
};

} // namespace stelvane
