#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace stelvane::test {

// How a tool's run ended: its exit code (-1 when it did not end normally within 30 s) and its
// output and error output together, trimmed.
struct ProcessResult {
    int exitCode = -1;
    QString output;
};

inline ProcessResult run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(),
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed()};
}

} // namespace stelvane::test
