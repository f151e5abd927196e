#pragma once

#include "tests/support/SpawnedProcess.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// The sound server of scripts/test-env, driven and read through pactl.
namespace stelvane::test {

struct PactlOutput {
    int exitCode = -1;
    QString text;
};

inline PactlOutput pactl(const QStringList& arguments)
{
    PactlOutput output;
    QTemporaryDir folder;
    const QString printed = folder.filePath(QStringLiteral("pactl.out"));
    SpawnedProcess process(QStringLiteral("pactl"), arguments, {.standardOutput = printed});
    // Only a hang guard: a loaded machine may take seconds to start it.
    process.waitForExit(std::chrono::seconds(30));
    const auto code = process.exitCode();
    if (!code) {
        return output;
    }
    output.exitCode = *code;
    QFile file(printed);
    if (file.open(QIODevice::ReadOnly)) {
        output.text = QString::fromUtf8(file.readAll());
    }
    return output;
}

inline bool soundServerRuns()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()
        && pactl({QStringLiteral("info")}).exitCode == 0;
}

// The sink's first channel in percent, as pactl shows it.
inline std::optional<int> sinkVolumePercent(const QString& sink)
{
    const QString text = pactl({QStringLiteral("get-sink-volume"), sink}).text;
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    const auto match = percent.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toInt();
}

// Makes the bluetooth-tagged sink "bthp" the default output at `percent` ("80%"); false when
// the server refused.
inline bool useHeadphonesAt(const QString& percent)
{
    return pactl({QStringLiteral("set-default-sink"), QStringLiteral("bthp")}).exitCode == 0
        && pactl({QStringLiteral("set-sink-volume"), QStringLiteral("bthp"), percent}).exitCode == 0;
}

// Leaves the shared server as scripts/test-env made it.
inline void restoreDefaultOutput()
{
    pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")});
    pactl({QStringLiteral("set-sink-volume"), QStringLiteral("bthp"), QStringLiteral("100%")});
}

} // namespace stelvane::test
