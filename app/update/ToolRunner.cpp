#include "app/update/ToolRunner.h"

#include "app/foundation/Saturating.h"

#include <QFileInfo>

namespace stelvane {
namespace {

// waitForFinished answers false for a process that had already ended when it was called.
bool waitForEnd(QProcess& process, std::chrono::milliseconds limit)
{
    return process.waitForFinished(clampedMilliseconds(limit)) || process.state() == QProcess::NotRunning;
}

} // namespace

bool runTool(const QString& tool, const QStringList& arguments, std::chrono::milliseconds timeout,
    const QString& standardOutput, ToolWaits waits)
{
    // A bare name would be looked up on PATH; the tools are fixed paths.
    if (!QFileInfo(tool).isAbsolute()) {
        return false;
    }
    // Made here, on the calling thread, and killed through this object, so a process id that
    // the system has handed to another process is never signalled.
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardOutputFile(standardOutput, QIODevice::Truncate);
    process.start();
    if (!process.waitForStarted(-1)) {
        return false;
    }
    if (waitForEnd(process, timeout)) {
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    process.terminate();
    if (!waitForEnd(process, waits.afterTerminate)) {
        process.kill();
        waitForEnd(process, waits.afterKill);
    }
    return false;
}

} // namespace stelvane
