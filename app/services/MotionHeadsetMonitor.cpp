/*
 * Mirrors the motion source's connection state and name into the output-device interface. The
 * source's change signal and start() both lead to refresh(), which reads the current state afresh
 * and notifies only about what differs from the stored values.
 */
#include "app/services/MotionHeadsetMonitor.h"

#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/services/MotionProviding.h"

namespace stelvane {

MotionHeadsetMonitor::MotionHeadsetMonitor(MotionProviding& motion, QObject* parent)
    : OutputDeviceObserving(parent)
    , m_motion(motion)
{
}

void MotionHeadsetMonitor::start()
{
    // Without this guard a second start() would add a second connection, and stop() could then
    // break only the newer one.
    if (!m_listener) {
        m_listener
            = connect(&m_motion, &MotionProviding::isDeviceConnectedChanged, this, &MotionHeadsetMonitor::refresh);
    }
    refresh();
}

void MotionHeadsetMonitor::stop()
{
    // The last known state and name stay in place, and nothing is announced.
    disconnect(m_listener);
    m_listener = {};
}

void MotionHeadsetMonitor::refresh()
{
    const bool connected = m_motion.isDeviceConnected();
    std::optional<QString> name;
    if (const QString deviceName = m_motion.origin().deviceName(); connected && !deviceName.isEmpty()) {
        name = deviceName;
    }
    // The name is updated before the connection state, so the log line below prints the new name.
    // A slot on this signal still reads the previous isHeadphonesConnected().
    if (assignIfChanged(m_name, name)) {
        Q_EMIT outputDeviceNameChanged();
    }
    if (!assignIfChanged(m_connected, connected)) {
        return;
    }
    if (connected) {
        qCInfo(lcLifecycle).noquote() << "Headset connected:" << m_name.value_or(QStringLiteral("(unnamed)"));
    } else {
        qCInfo(lcLifecycle) << "Headset disconnected";
    }
    announceConnection(connected);
}

} // namespace stelvane
