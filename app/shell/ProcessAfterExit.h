#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <expected>

namespace stelvane {

// Starts a program once this process has ended, however it ends. A small shell in a session of
// its own reads a pipe until end of file; the pipe's only write end stays in this process,
// closed on exec, so neither the shell nor any program started meanwhile holds it, and the end
// of file comes exactly when this process is gone. A process id that is polled instead could
// meanwhile name another process. The shell then replaces itself with the program. It holds
// nothing else of this process but the standard output and error: no lock, socket or file, so
// the program meets none of them.
class ProcessAfterExit {
public:
    // Starts the waiting shell, and so the program, with `environment` (this process's own when
    // it inherits from its parent). The reason on failure, when nothing was started.
    static std::expected<void, QString> start(
        const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
};

} // namespace stelvane
