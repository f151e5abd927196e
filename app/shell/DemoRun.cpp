/*
 * Sets up a demo run: finds the bundled files, points the process at a profile of its own, reads
 * the calibration and seeds the settings from it. profileFolder and profileVariables are the one
 * source of the profile's paths, so enterOwnProfile and isInOwnProfile agree on them. The profile
 * has to be entered before settings are opened, or they would come from the user's own folders.
 * Failures come back as a reason in words.
 */
#include "app/shell/DemoRun.h"

#include "app/foundation/Defaults.h"
#include "app/storage/SettingsStore.h"
#include "app/update/UpdateFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <algorithm>
#include <cmath>

namespace stelvane::demo {

namespace {

// The file holds a handful of numbers; anything much longer is not it.
constexpr qint64 maxCalibrationBytes = 4096;

std::optional<double> finiteNumber(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

} // namespace

QString dataPath(const QString& executablePath, const QString& name)
{
    const QDir programFolder = QFileInfo(executablePath).absoluteDir();
    // A program at /opt/app/bin/stelvane finds its files in /opt/app/share/stelvane; cleanPath
    // removes the "bin/.." step.
    return QDir::cleanPath(programFolder.filePath(QStringLiteral("../share/stelvane/") + name));
}

std::optional<QString> profileFolder(const QProcessEnvironment& environment)
{
    // A relative value is invalid by the base-directory rules, which then fall back to HOME.
    QString stateFolder = environment.value(QStringLiteral("XDG_STATE_HOME"));
    // An unset variable reads as empty, which is not absolute either, so it takes the same
    // fallback.
    if (!QDir::isAbsolutePath(stateFolder)) {
        const QString home = environment.value(QStringLiteral("HOME"));
        if (!QDir::isAbsolutePath(home)) {
            return std::nullopt;
        }
        stateFolder = QDir(home).filePath(QStringLiteral(".local/state"));
    }
    return QDir::cleanPath(QDir(stateFolder).filePath(QStringLiteral("global.orrowin.stelvane.mac/demo")));
}

QList<ProfileVariable> profileVariables(const QString& profile)
{
    const QDir folder(profile);
    return {
        {"XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config"))},
        {"XDG_DATA_HOME", folder.filePath(QStringLiteral("data"))},
        {"XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache"))},
    };
}

bool asksForDemo(const QStringList& arguments)
{
    // The search starts at 1 to skip the program's own name; a missing option gives -1.
    return arguments.indexOf(QStringLiteral("--demo"), 1) > 0;
}

bool isInOwnProfile(const QProcessEnvironment& environment)
{
    const std::optional<QString> profile = profileFolder(environment);
    // The values are compared as text, so another spelling of the same folder, such as one with a
    // trailing slash, counts as a different profile.
    return profile && std::ranges::all_of(profileVariables(*profile), [&environment](const ProfileVariable& variable) {
        return environment.value(QString::fromLatin1(variable.name)) == variable.folder;
    });
}

std::expected<QString, QString> enterOwnProfile(const QProcessEnvironment& environment)
{
    const std::optional<QString> profile = profileFolder(environment);
    if (!profile) {
        return std::unexpected(QStringLiteral("neither XDG_STATE_HOME nor HOME names a folder for it"));
    }
    // The app's own folder holds nothing but the profile; both are the user's alone.
    QStringList folders{QFileInfo(*profile).path(), *profile};
    // Parents stand before their children in the list, so the loop below prepares them in that
    // order.
    for (const ProfileVariable& variable : profileVariables(*profile)) {
        folders.append(variable.folder);
    }
    // The first refusal returns before any variable is set: the environment is then unchanged,
    // though folders prepared earlier remain.
    for (const QString& folder : folders) {
        if (const auto prepared = UpdateFolders::preparePrivateRoot(folder); !prepared) {
            return std::unexpected(prepared.error() == UpdateFolders::RootRefusal::foreign
                    ? QStringLiteral("%1 belongs to another user").arg(folder)
                    : QStringLiteral("%1 cannot be made a folder of this user's alone").arg(folder));
        }
    }
    for (const ProfileVariable& variable : profileVariables(*profile)) {
        // This changes the process, not the `environment` object passed in; isInOwnProfile needs a
        // newly taken one to see it.
        qputenv(variable.name, QFile::encodeName(variable.folder));
    }
    return *profile;
}

std::expected<Calibration, QString> readCalibration(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::unexpected(file.errorString());
    }
    // Reading one byte past the limit tells a file of exactly 4096 bytes, which is accepted, from
    // a longer one without loading the rest.
    const QByteArray text = file.read(maxCalibrationBytes + 1);
    if (text.size() > maxCalibrationBytes) {
        return std::unexpected(QStringLiteral("the file is too long"));
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::unexpected(QStringLiteral("not a JSON object"));
    }
    const QJsonObject object = document.object();
    const std::optional<double> pitch = finiteNumber(object.value(QStringLiteral("baselinePitch")));
    if (!pitch) {
        return std::unexpected(QStringLiteral("no finite baselinePitch"));
    }
    // A missing or differently typed value becomes an empty array here and is refused by the
    // length check below.
    const QJsonArray gravity = object.value(QStringLiteral("uprightGravity")).toArray();
    Calibration calibration{.baselinePitch = *pitch, .uprightGravity = {}};
    for (const QJsonValue& component : gravity) {
        const std::optional<double> value = finiteNumber(component);
        if (!value) {
            return std::unexpected(QStringLiteral("uprightGravity holds a value that is not a finite number"));
        }
        calibration.uprightGravity.append(*value);
    }
    const QList<double>& g = calibration.uprightGravity;
    // The vector (0, 0, -1) has length 1 and passes. All zeros, or a count other than three, give
    // 0, and huge components can overflow to infinity; both are refused. The length is only a
    // test: the components are kept as read, not normalised.
    const double length = g.size() == 3 ? std::hypot(g[0], g[1], g[2]) : 0.0;
    if (!(std::isfinite(length) && length > 0.0)) {
        return std::unexpected(QStringLiteral("uprightGravity is not three numbers, not all zero"));
    }
    return calibration;
}

bool prepareSettings(const Defaults& defaults, SettingsStore& store, const Calibration& calibration)
{
    // Tests for the key alone, so stored settings that can't be read are not overwritten either.
    if (defaults.contains(SettingsStore::settingsKey)) {
        return false;
    }
    // Starting from the store's current settings leaves the fields not set below at their values.
    AppSettings settings = store.settings();
    settings.hasCompletedOnboarding = true;
    settings.baselinePitch = calibration.baselinePitch;
    settings.uprightGravity = calibration.uprightGravity;
    store.setSettings(settings);
    return true;
}

} // namespace stelvane::demo
