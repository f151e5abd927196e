// Writes the recorded head-motion fixtures used by the tests and by demonstrations:
//   stelvane-motion-fixtures tests/data
// The output depends on nothing but this file, so regenerating gives the same bytes.

#include "platform/motion/HeadphoneFrame.h"
#include "platform/motion/MotionRecording.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

using stelvane::DeviceMotion;

constexpr double samplesPerSecond = 10.0;
constexpr double firstTimestamp = 1000.0;
constexpr double dipDepthDegrees = 32.0;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double wave(double t, double periodSeconds)
{
    return std::sin(2.0 * std::numbers::pi * t / periodSeconds);
}

// How far the head is down at `t` for a dip that starts at `start`: a one-second lowering,
// a twenty-second hold and a one-second raising.
double dipDegrees(double t, double start)
{
    const double held = 20.0;
    if (t < start || t > start + held + 2.0) {
        return 0.0;
    }
    if (t < start + 1.0) {
        return dipDepthDegrees * (t - start);
    }
    if (t <= start + 1.0 + held) {
        return dipDepthDegrees;
    }
    return dipDepthDegrees * (start + held + 2.0 - t);
}

// `downDegrees` says how far the head looks down at each moment; a small sway rides on top.
QByteArray recording(const char* description, double seconds, const std::function<double(double)>& downDegrees)
{
    QByteArray text;
    text += "# Head motion as the headphones report it, one reading a line: pitch, yaw, roll in radians\n"
            "# (pitch positive when the head tilts up), gravity x, y, z in g, timestamp in seconds.\n";
    text += "# ";
    text += description;
    text += "\n# Made by tools/stelvane-motion-fixtures; regenerate rather than edit.\n";
    const auto count = static_cast<int>(std::lround(seconds * samplesPerSecond));
    for (int i = 0; i < count; ++i) {
        const double t = i / samplesPerSecond;
        const double pitch = radians(-downDegrees(t) + 0.8 * wave(t, 6.0));
        const double roll = radians(0.5 * wave(t, 9.0));
        const DeviceMotion motion{
            .attitude = {.pitch = pitch, .yaw = radians(3.0 * wave(t, 11.0)), .roll = roll},
            .gravity = stelvane::gravityForAttitude(pitch, roll),
            .timestamp = firstTimestamp + t,
        };
        text += stelvane::formatRecordingLine(motion);
    }
    return text;
}

bool write(const QDir& folder, const QString& name, const QByteArray& text)
{
    QSaveFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "Usage: stelvane-motion-fixtures FOLDER\n");
        return 2;
    }
    const QDir folder(arguments[1]);

    const QByteArray steady = recording("A steady head, level give or take a degree, for 30 s at 10 readings a second.",
        30.0, [](double) { return 0.0; });
    const QByteArray dips = recording("A head that dips 32 degrees down (past 25 degrees for just over 20 s) twice, at "
                                      "10 s and at 40 s; 70 s at 10 readings a second.",
        70.0, [](double t) { return dipDegrees(t, 10.0) + dipDegrees(t, 40.0); });
    return write(folder, QStringLiteral("motion-steady.txt"), steady)
            && write(folder, QStringLiteral("motion-dips.txt"), dips)
        ? 0
        : 1;
}
