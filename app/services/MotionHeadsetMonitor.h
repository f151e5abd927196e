#pragma once

#include "app/services/OutputDeviceObserving.h"

#include <QMetaObject>
#include <QPointer>

namespace stelvane {

class MotionProviding;

// The headset as the head-motion source knows it: connected while the source says a headset
// (a head tracker, a recording playing) delivers motion, whatever the sound output is. Named
// after the source ("Head tracker on 127.0.0.1:4242", a recording's file name) while connected.
// Lives on the main thread; `motion` must outlive it.
class MotionHeadsetMonitor final : public OutputDeviceObserving {
    Q_OBJECT

public:
    explicit MotionHeadsetMonitor(MotionProviding& motion, QObject* parent = nullptr);

    bool isHeadphonesConnected() const override { return m_connected; }
    std::optional<QString> outputDeviceName() const override { return m_name; }

    void start() override;
    void stop() override;
    void refresh() override;

    bool isObserving() const { return static_cast<bool>(m_listener); }

private:
    MotionProviding& m_motion;
    bool m_connected = false;
    std::optional<QString> m_name;
    QMetaObject::Connection m_listener;
};

} // namespace stelvane
