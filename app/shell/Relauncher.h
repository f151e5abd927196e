#pragma once

#include "app/update/RelaunchMode.h"

#include <QString>
#include <QStringList>

namespace stelvane {

class PlatformApp;

// Starts the app again once this process has ended: after an update and after the store
// changes. The program path is the one taken at start-up: an update swaps the bundle folder,
// after which /proc/self/exe names the old copy's new place, and the new version is at the
// original path. The new copy starts only when this process is gone, so it meets neither its
// instance lock nor its bus name. It gets the options that chose this run's head-motion feed
// and profile again (`relaunchArguments`), so a demo comes back as the demo.
class Relauncher {
public:
    // `app` is not owned and must outlive this.
    Relauncher(PlatformApp& app, QString program, QStringList launchArguments = {});

    // Quits through the normal path when the new copy is arranged, so a running session is
    // saved. A failed start is logged and the app keeps running. Answers whether it started.
    bool relaunchApplication(RelaunchMode mode = RelaunchMode::inFront);

    // The new copy's command line after the program: the launch arguments, then "--background"
    // in the background.
    QStringList arguments(RelaunchMode mode) const;

private:
    PlatformApp& m_app;
    QString m_program;
    QStringList m_launchArguments;
};

} // namespace stelvane
