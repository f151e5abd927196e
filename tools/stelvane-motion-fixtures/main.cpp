// Writes the recorded head-motion fixtures used by the tests, and the demo recording the
// program plays with --demo together with the calibration of its level start:
//   stelvane-motion-fixtures tests/data data
// The output depends on nothing but this file, so regenerating gives the same bytes.

#include "platform/motion/HeadphoneFrame.h"
#include "platform/motion/MotionRecording.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

using stelvane::DeviceMotion;

constexpr double samplesPerSecond = 10.0;
constexpr double firstTimestamp = 1000.0;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double wave(double t, double periodSeconds)
{
    return std::sin(2.0 * std::numbers::pi * t / periodSeconds);
}

// A head lowered by `depth` degrees over `ramp` seconds, held for `held` seconds and raised
// over `ramp` seconds again.
struct Dip {
    double depth = 32.0;
    double held = 20.0;
    double ramp = 1.0;

    // How far the head is down at `t` for the dip that starts at `start`.
    double degreesAt(double t, double start) const
    {
        if (t < start || t > start + held + 2.0 * ramp) {
            return 0.0;
        }
        if (t < start + ramp) {
            return depth * (t - start) / ramp;
        }
        if (t <= start + ramp + held) {
            return depth;
        }
        return depth * (start + held + 2.0 * ramp - t) / ramp;
    }
};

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

// The calibration of a level head as the program stores it: the baseline pitch in radians and
// the upright gravity in g.
QByteArray levelCalibration()
{
    const stelvane::GravityVector level = stelvane::gravityForAttitude(0.0, 0.0);
    // Adding zero turns a negative zero into a plain one.
    const QJsonObject calibration{
        {QStringLiteral("baselinePitch"), 0.0},
        {QStringLiteral("uprightGravity"), QJsonArray{level.x + 0.0, level.y + 0.0, level.z + 0.0}},
    };
    return QJsonDocument(calibration).toJson(QJsonDocument::Indented);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "Usage: stelvane-motion-fixtures TEST-DATA-FOLDER DEMO-FOLDER\n");
        return 2;
    }
    const QDir testData(arguments[1]);
    const QDir demo(arguments[2]);

    const Dip testDip;
    const QByteArray steady = recording("A steady head, level give or take a degree, for 30 s at 10 readings a second.",
        30.0, [](double) { return 0.0; });
    const QByteArray dips = recording("A head that dips 32 degrees down (past 25 degrees for just over 20 s) twice, at "
                                      "10 s and at 40 s; 70 s at 10 readings a second.",
        70.0, [&](double t) { return testDip.degreesAt(t, 10.0) + testDip.degreesAt(t, 40.0); });
    const Dip demoDip{.depth = 40.0, .held = 25.0, .ramp = 2.0};
    const QByteArray demoRecording = recording("The demo: a level head for 30 s, then three dips 40 degrees down "
                                               "held for 25 s, at 30 s, 75 s and 120 s, and level again to the end; "
                                               "180 s at 10 readings a second.",
        180.0, [&](double t) {
            return demoDip.degreesAt(t, 30.0) + demoDip.degreesAt(t, 75.0) + demoDip.degreesAt(t, 120.0);
        });
    return write(testData, QStringLiteral("motion-steady.txt"), steady)
            && write(testData, QStringLiteral("motion-dips.txt"), dips)
            && write(demo, QStringLiteral("demo-motion.txt"), demoRecording)
            && write(demo, QStringLiteral("demo-calibration.json"), levelCalibration())
        ? 0
        : 1;
}
