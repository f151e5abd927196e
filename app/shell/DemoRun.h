#pragma once

#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace stelvane {

class Defaults;
class SettingsStore;

// The demo run (--demo): the bundled recording plays in a loop as if a headset were connected,
// in a profile of its own. The bundle keeps the recording and the calibration of its level
// start in share/stelvane.
namespace demo {

inline const QString recordingName = QStringLiteral("demo-motion.txt");
inline const QString calibrationName = QStringLiteral("demo-calibration.json");

// Where the bundle of the program at `executablePath` keeps the demo file `name`.
QString dataPath(const QString& executablePath, const QString& name);

// How the recording's head sits when level: the baseline pitch in radians and the upright
// gravity (x, y, z in g).
struct Calibration {
    double baselinePitch = 0.0;
    QList<double> uprightGravity;

    friend bool operator==(const Calibration&, const Calibration&) = default;
};

// Reads the calibration file: a JSON object with a finite "baselinePitch" and an
// "uprightGravity" of three finite numbers, not all zero. The reason when it is not.
std::expected<Calibration, QString> readCalibration(const QString& path);

// When the settings have never been written, stores them onboarded and calibrated with
// `calibration`; settings that exist (readable or not) are left as they are. True when it
// stored them.
bool prepareSettings(const Defaults& defaults, SettingsStore& store, const Calibration& calibration);

} // namespace demo
} // namespace stelvane
