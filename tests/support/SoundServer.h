#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return output;
    }
    output.exitCode = process.exitCode();
    output.text = QString::fromUtf8(process.readAllStandardOutput());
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
