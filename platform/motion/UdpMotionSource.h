#pragma once

#include "platform/motion/MotionFeedSource.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <mutex>

namespace stelvane {

// Listens on 127.0.0.1 only for a head tracker's UDP poses (see TrackerPacket.h). The headset
// is connected on the first good packet and disconnected after `silenceLimit` without one;
// packets of another size, with a value that is not finite or from outside the loopback
// network are dropped. Timestamps are the monotonic clock at arrival, in seconds.
//
// While nobody listens the worker does not wake for each packet: the first good one connects
// the headset, and from then on it takes what queued every `idleCheck` and notes whether a
// good packet was among it, so a running tracker costs next to nothing until motion is wanted
// (its silence is then noticed up to `idleCheck` late).
//
// A port another program holds is tried again every `bindRetry`, and at once on retry(), for
// as long as the source runs; the source is unavailable until the port is ours.
class UdpMotionSource final : public MotionFeedSource {
public:
    static constexpr quint16 defaultPort = 4242;
    static constexpr std::chrono::milliseconds defaultSilenceLimit{2000};
    static constexpr std::chrono::milliseconds defaultIdleCheck{250};
    static constexpr std::chrono::milliseconds defaultBindRetry{3000};

    // Tries to bind at once; port 0 takes any free port.
    explicit UdpMotionSource(quint16 port, std::chrono::milliseconds silenceLimit = defaultSilenceLimit,
        std::chrono::milliseconds idleCheck = defaultIdleCheck, std::chrono::milliseconds bindRetry = defaultBindRetry);
    ~UdpMotionSource() override;
    UdpMotionSource(const UdpMotionSource&) = delete;
    UdpMotionSource& operator=(const UdpMotionSource&) = delete;

    // The port is bound.
    bool isAvailable() const override;
    // The tracker on the bound port, or on the asked one while it is not bound.
    HeadMotionOrigin origin() const override;
    // The bound port, 0 while it is not bound.
    quint16 port() const { return m_port.load(); }
    void run(std::stop_token stop, MotionFeedSink& sink) override;
    void setListening(bool listening) override;
    // Tries the port again at once while it is not bound.
    void retry() override;

private:
    // Takes the asked port; a failure is logged only when `reportFailure`.
    bool bindPort(bool reportFailure);
    // Until the port is bound: tries it every `m_bindRetry` and when woken. False on a stop.
    bool waitForPort(std::stop_token stop, MotionFeedSink& sink);
    void wakeWorker() const;

    // Set once, by the constructor or the worker, under m_readLock.
    int m_socket = -1;
    // Wakes the worker's wait: a stop request, a change of listening or a retry.
    int m_wake = -1;
    std::atomic<bool> m_bound{false};
    std::atomic<quint16> m_port{0};
    quint16 m_askedPort = 0;
    std::chrono::milliseconds m_silenceLimit;
    std::chrono::milliseconds m_idleCheck;
    std::chrono::milliseconds m_bindRetry;
    // Held by whoever reads the socket; listening turns on under it, once the queue is empty,
    // so nothing that arrived before is ever delivered.
    std::mutex m_readLock;
    std::atomic<bool> m_listening{false};
};

} // namespace stelvane
