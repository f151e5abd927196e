#pragma once

#include "app/services/OutputDeviceObserving.h"

namespace stelvane {

// The output device of the demo run: a headset named "Demo feed" that is connected from the
// first start on and never leaves, so the readiness checks, the start controls and auto-start
// meet it as they would a real one. Before the first start there is none, as with a monitor
// whose sound server has not answered yet.
class DemoOutputDevice final : public OutputDeviceObserving {
    Q_OBJECT

public:
    static inline const QString deviceName = QStringLiteral("Demo feed");

    using OutputDeviceObserving::OutputDeviceObserving;

    bool isHeadphonesConnected() const override { return m_connected; }
    std::optional<QString> outputDeviceName() const override
    {
        return m_connected ? std::optional<QString>(deviceName) : std::nullopt;
    }

    const Action& onConnect() const override { return m_onConnect; }
    void setOnConnect(Action action) override { m_onConnect = std::move(action); }
    const Action& onDisconnect() const override { return m_onDisconnect; }
    void setOnDisconnect(Action action) override { m_onDisconnect = std::move(action); }

    void start() override;
    void stop() override { }
    void refresh() override { }

private:
    bool m_connected = false;
    Action m_onConnect;
    Action m_onDisconnect;
};

} // namespace stelvane
