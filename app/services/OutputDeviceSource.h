#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace stelvane {

// What the sound server tells about one output device. HeadphoneDeviceMonitor decides from
// these whether the device is a pair of headphones.
struct OutputDeviceFacts {
    enum class PortKind { other, headphones, headset };

    QString name; // shown name; empty when the device has none
    QString bus; // transport such as "bluetooth", "usb" or "pci"; empty when unknown
    QString formFactor; // such as "headphone", "headset" or "speaker"; empty when unknown
    PortKind activePort = PortKind::other;

    friend bool operator==(const OutputDeviceFacts&, const OutputDeviceFacts&) = default;
};

// The sound server as the output-device monitor sees it. Lives on the main thread.
class OutputDeviceSource : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(std::optional<OutputDeviceFacts>)>;

    using QObject::QObject;

    // Reads the default output device. `answer` runs exactly once, on the main thread and in
    // the order of the requests, with none when there is no default device or the read failed;
    // it does not run once `context` is gone.
    virtual void readDefaultOutput(QObject* context, Answer answer) = 0;

Q_SIGNALS:
    // The default output, the set of devices or a device changed, or the server came or went.
    void outputDevicesChanged();
};

} // namespace stelvane
