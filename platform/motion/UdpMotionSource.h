#pragma once

#include "platform/motion/MotionFeedSource.h"

#include <QtGlobal>

#include <chrono>

namespace stelvane {

// Listens on 127.0.0.1 only for a head tracker's UDP poses (see TrackerPacket.h). The headset
// is connected on the first good packet and disconnected after `silenceLimit` without one;
// packets of another size, with a value that is not finite or from outside the loopback
// network are dropped. Timestamps are the monotonic clock at arrival, in seconds.
class UdpMotionSource final : public MotionFeedSource {
public:
    static constexpr quint16 defaultPort = 4242;
    static constexpr std::chrono::milliseconds defaultSilenceLimit{2000};

    // Binds at once; port 0 takes any free port.
    explicit UdpMotionSource(quint16 port, std::chrono::milliseconds silenceLimit = defaultSilenceLimit);
    ~UdpMotionSource() override;
    UdpMotionSource(const UdpMotionSource&) = delete;
    UdpMotionSource& operator=(const UdpMotionSource&) = delete;

    // The port could be bound.
    bool isAvailable() const override;
    // The bound port, 0 when binding failed.
    quint16 port() const { return m_port; }
    // Packets that came while nobody listened are old news: they are discarded here.
    void willStart() override;
    void run(std::stop_token stop, MotionFeedSink& sink) override;

private:
    int m_socket = -1;
    quint16 m_port = 0;
    std::chrono::milliseconds m_silenceLimit;
};

} // namespace stelvane
