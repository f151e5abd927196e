#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace stelvane::test {

// Sends one datagram to a loopback port over and over from a thread of its own, until it goes.
class UdpFlood {
public:
    UdpFlood(quint16 port, QByteArray datagram)
        : m_thread([port, datagram = std::move(datagram)](std::stop_token stop) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            while (!stop.stop_requested()) {
                ::sendto(fd, datagram.constData(), static_cast<std::size_t>(datagram.size()), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
            }
            ::close(fd);
        })
    {
    }

private:
    std::jthread m_thread;
};

} // namespace stelvane::test
