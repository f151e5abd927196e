#include "platform/motion/UdpMotionSource.h"

#include "app/foundation/Logging.h"
#include "platform/motion/TrackerPacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace stelvane {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isLoopback(const sockaddr_in& address)
{
    return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

double monotonicSeconds(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// Datagrams read per wake while listening: a flood must not keep the loop from its stop check
// and its timers.
constexpr int drainBatch = 64;
// More than the receive buffer holds: a sender flooding the port cannot hold up a read of what
// queued.
constexpr int mostQueued = 4096;
// Dropped packets are logged as a count, at most this often.
constexpr std::chrono::seconds dropReportInterval{10};

// Counts dropped packets and reports them now and then, never one line per packet.
class DropReport {
public:
    void count(std::chrono::steady_clock::time_point now)
    {
        ++m_dropped;
        if (!m_reportedAt || now - *m_reportedAt >= dropReportInterval) {
            flush(now);
        }
    }
    void flush(std::chrono::steady_clock::time_point now)
    {
        if (m_dropped == 0) {
            return;
        }
        qCWarning(lcMotion) << "Dropped" << m_dropped
                            << "head-tracker packets (not 48 bytes, values out of range, or not from this machine)";
        m_dropped = 0;
        m_reportedAt = now;
    }

private:
    std::uint64_t m_dropped = 0;
    std::optional<std::chrono::steady_clock::time_point> m_reportedAt;
};

} // namespace

UdpMotionSource::UdpMotionSource(quint16 port, std::chrono::milliseconds silenceLimit,
    std::chrono::milliseconds idleCheck, std::chrono::milliseconds bindRetry)
    : m_askedPort(port)
    , m_silenceLimit(silenceLimit)
    , m_idleCheck(idleCheck)
    , m_bindRetry(std::max(bindRetry, std::chrono::milliseconds(1)))
{
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        qCWarning(lcMotion) << "Cannot create the motion wake-up:" << errnoText(errno);
        return;
    }
    // Known at once when the port is free, so the first screens say the right thing.
    bindPort(true);
}

UdpMotionSource::~UdpMotionSource()
{
    for (const int fd : {m_socket, m_wake}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool UdpMotionSource::bindPort(bool reportFailure)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (reportFailure) {
            qCWarning(lcMotion) << "Cannot open the head-tracker socket:" << errnoText(errno);
        }
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_askedPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        if (reportFailure) {
            qCWarning(lcMotion).nospace().noquote()
                << "Cannot listen for the head tracker on 127.0.0.1 port " << m_askedPort << ": " << errnoText(error)
                << "; trying again every " << m_bindRetry.count() << " ms";
        }
        ::close(fd);
        return false;
    }
    {
        const std::lock_guard lock(m_readLock);
        m_socket = fd;
    }
    // The port first, so whoever sees the source bound reads its port.
    m_port.store(ntohs(address.sin_port));
    m_bound.store(true);
    qCInfo(lcMotion) << "Listening for the head tracker on 127.0.0.1 port" << m_port.load();
    return true;
}

bool UdpMotionSource::isAvailable() const
{
    return m_bound.load() && m_wake >= 0;
}

HeadMotionOrigin UdpMotionSource::origin() const
{
    const quint16 bound = m_port.load();
    return HeadMotionOrigin::tracker(bound != 0 ? bound : m_askedPort);
}

void UdpMotionSource::wakeWorker() const
{
    const std::uint64_t one = 1;
    // A full counter already wakes the poll, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void UdpMotionSource::retry()
{
    if (m_wake >= 0 && !m_bound.load()) {
        wakeWorker();
    }
}

void UdpMotionSource::setListening(bool listening)
{
    if (!isAvailable()) {
        return;
    }
    if (listening) {
        const std::lock_guard lock(m_readLock);
        if (m_listening.load()) {
            return;
        }
        // Packets that queued while nobody listened are old news.
        std::array<std::byte, 1> scrap{};
        for (int read = 0; read < mostQueued; ++read) {
            if (::recv(m_socket, scrap.data(), scrap.size(), MSG_DONTWAIT) < 0 && errno != EINTR) {
                break;
            }
        }
        m_listening.store(true);
    } else {
        m_listening.store(false);
    }
    // Listening waits on the socket, idling on the clock.
    wakeWorker();
}

bool UdpMotionSource::waitForPort(std::stop_token stop, MotionFeedSink& sink)
{
    while (!m_bound.load()) {
        pollfd wake{m_wake, POLLIN, 0};
        const int ready = ::poll(&wake, 1,
            static_cast<int>(
                std::min<std::chrono::milliseconds::rep>(m_bindRetry.count(), std::numeric_limits<int>::max())));
        if (stop.stop_requested()) {
            return false;
        }
        if (ready < 0 && errno != EINTR) {
            qCWarning(lcMotion) << "Waiting to try the head-tracker port again failed:" << errnoText(errno);
            return false;
        }
        if (ready > 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t taken = ::read(m_wake, &count, sizeof count);
        }
        // The first failure was logged; the port stays busy until it is not.
        if (bindPort(false)) {
            sink.availabilityChanged();
        }
    }
    return true;
}

void UdpMotionSource::run(std::stop_token stop, MotionFeedSink& sink)
{
    if (m_wake < 0) {
        return;
    }
    const std::stop_callback wakeOnStop(stop, [this] { wakeWorker(); });
    if (!waitForPort(stop, sink)) {
        return;
    }

    bool connected = false;
    auto lastGood = std::chrono::steady_clock::now();
    // One byte more than a packet, so a longer datagram shows as too long.
    std::array<std::byte, trackerPacketSize + 1> buffer{};
    DropReport drops;

    while (!stop.stop_requested()) {
        const bool listening = m_listening.load();
        // Until the tracker shows up any packet wakes the worker; from then on only a listener
        // wakes for each one, and otherwise the queue is looked at now and then.
        const bool watchSocket = listening || !connected;
        int waitMs = -1;
        if (connected) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                lastGood + m_silenceLimit - std::chrono::steady_clock::now());
            auto wait = std::clamp(left, std::chrono::milliseconds(0), m_silenceLimit);
            if (!listening) {
                wait = std::min(wait, m_idleCheck);
            }
            waitMs = static_cast<int>(wait.count());
        }
        // poll skips a negative descriptor.
        std::array<pollfd, 2> watched{pollfd{m_wake, POLLIN, 0}, pollfd{watchSocket ? m_socket : -1, POLLIN, 0}};
        if (::poll(watched.data(), watched.size(), waitMs) < 0) {
            if (errno == EINTR) {
                continue;
            }
            qCWarning(lcMotion) << "Waiting for the head tracker failed:" << errnoText(errno);
            break;
        }
        if (watched[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t taken = ::read(m_wake, &count, sizeof count);
            // A stop, or listening turned on or off: look again before reading.
            continue;
        }
        {
            const std::lock_guard lock(m_readLock);
            // Listening only turns on once the queue is empty, so whatever is read while it is on
            // arrived after.
            const bool delivering = m_listening.load();
            const int most = delivering ? drainBatch : mostQueued;
            for (int read = 0; read < most && !stop.stop_requested(); ++read) {
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t received = ::recvfrom(m_socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                    reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (received < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    if (errno != EAGAIN && errno != EWOULDBLOCK) {
                        qCWarning(lcMotion) << "Reading from the head tracker failed:" << errnoText(errno);
                    }
                    break;
                }
                const auto arrival = std::chrono::steady_clock::now();
                const auto pose = isLoopback(from)
                    ? decodeTrackerPacket(std::span(buffer.data(), static_cast<std::size_t>(received)))
                    : std::nullopt;
                if (!pose) {
                    drops.count(arrival);
                    continue;
                }
                lastGood = arrival;
                if (!connected) {
                    connected = true;
                    sink.setConnected(true);
                }
                if (delivering) {
                    sink.deliver(deviceMotionFromPose(*pose, monotonicSeconds(arrival)));
                }
            }
        }
        if (connected && std::chrono::steady_clock::now() - lastGood >= m_silenceLimit) {
            connected = false;
            sink.setConnected(false);
        }
    }
    drops.flush(std::chrono::steady_clock::now());
}

} // namespace stelvane
