#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

class QProcessEnvironment;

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

// The folder of the demo's own profile: "global.orrowin.stelvane.mac/demo" in the user's state
// folder ($XDG_STATE_HOME when it names an absolute folder, else ~/.local/state in an absolute
// HOME). Nothing when neither names one.
std::optional<QString> profileFolder(const QProcessEnvironment& environment);

// The variables the demo points into its profile, each at the folder of that name in it:
// XDG_CONFIG_HOME at "config", XDG_DATA_HOME at "data", XDG_CACHE_HOME at "cache". The state
// folder stays the user's, since it names where the profile lies (a relaunched demo finds it
// again); nothing the app or Qt keeps lives there.
struct ProfileVariable {
    const char* name;
    QString folder;
};
QList<ProfileVariable> profileVariables(const QString& profile);

// Whether the command line (program first) names the demo: an element "--demo". Read before
// the application object takes out its own options.
bool asksForDemo(const QStringList& arguments);

// Whether the environment is the demo profile's: every variable of profileVariables points
// into it.
bool isInOwnProfile(const QProcessEnvironment& environment);

// Gives this process the demo's own profile: makes the profile's folders owner-only and sets
// the variables of profileVariables, so that neither the demo nor Qt writes into the user's
// own folders (store, settings, widget file, autostart entry, volume records, file-dialog
// state, update cache), whatever the environment said. Runs before the application object
// and any thread exist, since it changes the environment. The profile's folder, or the reason
// it cannot be had.
std::expected<QString, QString> enterOwnProfile(const QProcessEnvironment& environment);

// When the settings have never been written, stores them onboarded and calibrated with
// `calibration`; settings that exist (readable or not) are left as they are. True when it
// stored them.
bool prepareSettings(const Defaults& defaults, SettingsStore& store, const Calibration& calibration);

} // namespace demo
} // namespace stelvane
