#include "platform/motion/UdpMotionSource.h"

#include "app/foundation/Logging.h"
#include "platform/motion/TrackerPacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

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

// Closes the descriptor when it goes out of scope.
struct OwnedFd {
    int fd = -1;
    explicit OwnedFd(int value)
        : fd(value)
    {
    }
    ~OwnedFd()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
};

double monotonicSeconds(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

} // namespace

UdpMotionSource::UdpMotionSource(quint16 port, std::chrono::milliseconds silenceLimit)
    : m_silenceLimit(silenceLimit)
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0) {
        qCWarning(lcMotion) << "Cannot open the head-tracker socket:" << errnoText(errno);
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        qCWarning(lcMotion) << "Cannot listen for the head tracker on 127.0.0.1 port" << port << ":"
                            << errnoText(errno);
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    qCInfo(lcMotion) << "Listening for the head tracker on 127.0.0.1 port" << m_port;
}

UdpMotionSource::~UdpMotionSource()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

bool UdpMotionSource::isAvailable() const
{
    return m_socket >= 0;
}

void UdpMotionSource::willStart()
{
    if (m_socket < 0) {
        return;
    }
    std::array<std::byte, 1> scrap{};
    while (::recv(m_socket, scrap.data(), scrap.size(), MSG_DONTWAIT) >= 0 || errno == EINTR) { }
}

void UdpMotionSource::run(std::stop_token stop, MotionFeedSink& sink)
{
    if (m_socket < 0) {
        return;
    }
    // Declared before the stop callback, so the callback is gone before the descriptor closes.
    const OwnedFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.fd < 0) {
        qCWarning(lcMotion) << "Cannot create the motion wake-up:" << errnoText(errno);
        return;
    }
    const int wakeFd = wake.fd;
    const std::stop_callback wakeOnStop(stop, [wakeFd] {
        const std::uint64_t one = 1;
        // A full counter already wakes the poll, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    });

    bool connected = false;
    auto lastGood = std::chrono::steady_clock::now();
    // One byte more than a packet, so a longer datagram shows as too long.
    std::array<std::byte, trackerPacketSize + 1> buffer{};

    while (!stop.stop_requested()) {
        int timeoutMs = -1;
        if (connected) {
            const auto left = lastGood + m_silenceLimit - std::chrono::steady_clock::now();
            timeoutMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0, m_silenceLimit.count()));
        }
        std::array<pollfd, 2> watched{pollfd{m_socket, POLLIN, 0}, pollfd{wakeFd, POLLIN, 0}};
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0) {
            if (errno == EINTR) {
                continue;
            }
            qCWarning(lcMotion) << "Waiting for the head tracker failed:" << errnoText(errno);
            break;
        }
        if (watched[1].revents != 0) {
            break;
        }
        while (true) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t received = ::recvfrom(
                m_socket, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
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
            if (!isLoopback(from)) {
                continue;
            }
            const auto pose = decodeTrackerPacket(std::span(buffer.data(), static_cast<std::size_t>(received)));
            if (!pose) {
                qCDebug(lcMotion) << "Dropped a head-tracker packet of" << received << "bytes";
                continue;
            }
            lastGood = arrival;
            if (!connected) {
                connected = true;
                sink.setConnected(true);
            }
            sink.deliver(deviceMotionFromPose(*pose, monotonicSeconds(arrival)));
        }
        if (connected && std::chrono::steady_clock::now() - lastGood >= m_silenceLimit) {
            connected = false;
            sink.setConnected(false);
        }
    }
}

} // namespace stelvane
