#include "app/services/HeadphoneDeviceMonitor.h"

#include "app/foundation/Observable.h"

namespace stelvane {

HeadphoneDeviceMonitor::HeadphoneDeviceMonitor(OutputDeviceSource* source, QObject* parent)
    : OutputDeviceObserving(parent)
    , m_source(source)
{
}

bool HeadphoneDeviceMonitor::countsAsHeadphones(const OutputDeviceFacts& device)
{
    // Any Bluetooth output counts, speakers included: head-tracking headphones always arrive
    // that way, and a wired device has to say itself that it drives headphones.
    if (device.bus == QStringLiteral("bluetooth")) {
        return true;
    }
    if (device.activePort == OutputDeviceFacts::PortKind::headphones
        || device.activePort == OutputDeviceFacts::PortKind::headset) {
        return true;
    }
    return device.formFactor == QStringLiteral("headphone") || device.formFactor == QStringLiteral("headset");
}

void HeadphoneDeviceMonitor::start()
{
    if (m_isObserving) {
        refresh();
        return;
    }
    m_isObserving = true;
    if (m_source) {
        // The connection ends with either object, so a late notice never reaches a dead monitor.
        m_listener
            = connect(m_source, &OutputDeviceSource::outputDevicesChanged, this, &HeadphoneDeviceMonitor::refresh);
    }
    refresh();
}

void HeadphoneDeviceMonitor::stop()
{
    if (!m_isObserving) {
        return;
    }
    m_isObserving = false;
    disconnect(m_listener);
    m_listener = {};
}

void HeadphoneDeviceMonitor::refresh()
{
    if (!m_source) {
        apply(std::nullopt);
        return;
    }
    m_source->readDefaultOutput(this, [this](std::optional<OutputDeviceFacts> device) { apply(device); });
}

void HeadphoneDeviceMonitor::apply(const std::optional<OutputDeviceFacts>& device)
{
    std::optional<QString> name;
    bool headphones = false;
    if (device) {
        if (!device->name.isEmpty()) {
            name = device->name;
        }
        headphones = countsAsHeadphones(*device);
    }
    if (assignIfChanged(m_outputDeviceName, name)) {
        Q_EMIT outputDeviceNameChanged();
    }
    if (!assignIfChanged(m_isHeadphonesConnected, headphones)) {
        return;
    }
    announceConnection(headphones);
}

} // namespace stelvane
