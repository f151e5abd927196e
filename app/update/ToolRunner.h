#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

namespace stelvane {

// How long runTool waits after asking an overdue tool to terminate, and again after killing it.
struct ToolWaits {
    std::chrono::milliseconds afterTerminate{std::chrono::seconds(5)};
    std::chrono::milliseconds afterKill{std::chrono::seconds(5)};
};

// Runs a fixed tool, given by its absolute path, with an argument list (never a shell line),
// and blocks the calling thread until it ends or the time-out passes. Standard input and error
// are the null device; standard output goes to the file at standardOutput (truncated) or to
// the null device. True exactly when the tool ran and exited normally with status 0. A tool
// that cannot start answers false at once; one that outlives the time-out is asked to
// terminate, then killed, and answers false. Call it from a worker thread only.
bool runTool(const QString& tool, const QStringList& arguments, std::chrono::milliseconds timeout,
    const QString& standardOutput = QProcess::nullDevice(), ToolWaits waits = {});

} // namespace stelvane
