// Plays a head-motion recording to a head tracker's UDP port, as a running tracker would:
//   stelvane_test_motion_sender PORT FILE [--loop]
// Each reading goes out as a "UDP over network" pose packet (six little-endian doubles x, y, z,
// yaw, pitch, roll; angles in degrees) to 127.0.0.1:PORT at the recording's own pace, from the
// first reading on. Runs until the recording ends (or, with --loop, until it is killed).

#include "platform/motion/MotionRecording.h"
#include "tests/platform/TrackerPackets.h"

#include <QCoreApplication>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using stelvane::DeviceMotion;

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

std::vector<DeviceMotion> readRecording(const QString& path)
{
    std::vector<DeviceMotion> readings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return readings;
    }
    while (!file.atEnd()) {
        const auto parsed = stelvane::parseRecordingLine(file.readLine());
        if (parsed && parsed->has_value()) {
            readings.push_back(**parsed);
        }
    }
    return readings;
}

} // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool portOk = false;
    const uint port = arguments.value(1).toUInt(&portOk);
    const std::vector<DeviceMotion> readings = readRecording(arguments.value(2));
    const bool loop = arguments.contains(QStringLiteral("--loop"));
    if (!portOk || port == 0 || port > 65535 || readings.empty()) {
        std::fputs("usage: stelvane_test_motion_sender PORT FILE [--loop]\n", stderr);
        return 2;
    }

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const double span = readings.back().timestamp - readings.front().timestamp;
    const double step = readings.size() > 1 ? span / static_cast<double>(readings.size() - 1) : 1.0;
    const auto startedAt = std::chrono::steady_clock::now();
    for (int pass = 0; pass == 0 || loop; ++pass) {
        for (const DeviceMotion& reading : readings) {
            const double offset = pass * (span + step) + reading.timestamp - readings.front().timestamp;
            std::this_thread::sleep_until(startedAt
                + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(offset)));
            const QByteArray packet = stelvane::test::posePacket(
                degrees(reading.attitude.yaw), degrees(reading.attitude.pitch), degrees(reading.attitude.roll));
            ::sendto(fd, packet.constData(), static_cast<std::size_t>(packet.size()), 0,
                reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }
    ::close(fd);
    return 0;
}
