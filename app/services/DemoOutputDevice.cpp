#include "app/services/DemoOutputDevice.h"

#include "app/foundation/Logging.h"

namespace stelvane {

void DemoOutputDevice::start()
{
    if (m_connected) {
        return;
    }
    m_connected = true;
    qCInfo(lcLifecycle).noquote() << "Headset connected:" << deviceName << "(the demo recording)";
    Q_EMIT outputDeviceNameChanged();
    Q_EMIT isHeadphonesConnectedChanged();
    // A copy, so that the action may replace itself while it runs.
    const Action action = m_onConnect;
    if (action) {
        action();
    }
}

} // namespace stelvane
