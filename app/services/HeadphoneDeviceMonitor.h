#pragma once

#include "app/services/OutputDeviceObserving.h"
#include "app/services/OutputDeviceSource.h"

#include <QMetaObject>
#include <QPointer>

namespace stelvane {

// Follows the sound server's default output and tells whether it is a pair of headphones:
// a Bluetooth device, or one whose active port or form factor says headphones or headset.
// Initially not connected and without a name, until the first answer of the server arrives.
class HeadphoneDeviceMonitor final : public OutputDeviceObserving {
    Q_OBJECT

public:
    // Without a source (or once it is gone) every refresh reports no headphones.
    explicit HeadphoneDeviceMonitor(OutputDeviceSource* source, QObject* parent = nullptr);

    bool isHeadphonesConnected() const override { return m_isHeadphonesConnected; }
    std::optional<QString> outputDeviceName() const override { return m_outputDeviceName; }

    void start() override;
    void stop() override;
    void refresh() override;

    bool isObserving() const { return m_isObserving; }

    static bool countsAsHeadphones(const OutputDeviceFacts& device);

private:
    void apply(const std::optional<OutputDeviceFacts>& device);

    QPointer<OutputDeviceSource> m_source;
    bool m_isHeadphonesConnected = false;
    std::optional<QString> m_outputDeviceName;
    bool m_isObserving = false;
    QMetaObject::Connection m_listener;
};

} // namespace stelvane
