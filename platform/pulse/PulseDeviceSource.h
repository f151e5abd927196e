#pragma once

#include "app/services/OutputDeviceSource.h"

namespace stelvane {

class PulseConnection;

// The default sink of the sound server, for HeadphoneDeviceMonitor. The sink's description
// is the device's name; its device.bus, device.form_factor and active port tell the rest.
class PulseDeviceSource final : public OutputDeviceSource {
    Q_OBJECT

public:
    explicit PulseDeviceSource(PulseConnection& connection, QObject* parent = nullptr);

    void readDefaultOutput(QObject* context, Answer answer) override;

private:
    PulseConnection& m_connection;
};

} // namespace stelvane
