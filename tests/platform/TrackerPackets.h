#pragma once

#include <QByteArray>

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace stelvane::test {

// A head-tracker datagram: the doubles written byte by byte, least significant first.
inline QByteArray trackerPacket(std::initializer_list<double> values)
{
    QByteArray bytes;
    for (const double value : values) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            bytes.append(static_cast<char>((bits >> (8 * i)) & 0xffu));
        }
    }
    return bytes;
}

// A pose packet: no position, angles in degrees.
inline QByteArray posePacket(double yaw, double pitch, double roll)
{
    return trackerPacket({0.0, 0.0, 0.0, yaw, pitch, roll});
}

} // namespace stelvane::test
