#include "app/shell/DemoRun.h"

#include "app/foundation/Defaults.h"
#include "app/storage/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    return QDir::cleanPath(programFolder.filePath(QStringLiteral("../share/stelvane/") + name));
}

std::expected<Calibration, QString> readCalibration(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::unexpected(file.errorString());
    }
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
    const double length = g.size() == 3 ? std::hypot(g[0], g[1], g[2]) : 0.0;
    if (!(std::isfinite(length) && length > 0.0)) {
        return std::unexpected(QStringLiteral("uprightGravity is not three numbers, not all zero"));
    }
    return calibration;
}

bool prepareSettings(const Defaults& defaults, SettingsStore& store, const Calibration& calibration)
{
    if (defaults.contains(SettingsStore::settingsKey)) {
        return false;
    }
    AppSettings settings = store.settings();
    settings.hasCompletedOnboarding = true;
    settings.baselinePitch = calibration.baselinePitch;
    settings.uprightGravity = calibration.uprightGravity;
    store.setSettings(settings);
    return true;
}

} // namespace stelvane::demo
