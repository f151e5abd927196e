#pragma once

#include <QString>
#include <QStringList>

namespace stelvane {

class PlatformApp;

// Starts the app again once this process has ended: after an update and after the store
// changes. A detached shell waits for this process id to go, then runs the program. The
// program path is the one taken at start-up: an update swaps the bundle folder, after which
// /proc/self/exe names the old copy's new place, and the new version is at the original path.
class Relauncher {
public:
    // `app` is not owned and must outlive this; `pid` is this process's id.
    Relauncher(PlatformApp& app, QString program, qint64 pid);

    // Quits through the normal path when the waiting shell started, so a running session is
    // saved. A failed start is logged and the app keeps running. Answers whether it started.
    bool relaunchApplication();

    // The arguments of /bin/sh: the values reach the script only as positional parameters.
    static QStringList shellArguments(const QString& program, qint64 pid);

private:
    PlatformApp& m_app;
    QString m_program;
    qint64 m_pid = 0;
};

} // namespace stelvane
