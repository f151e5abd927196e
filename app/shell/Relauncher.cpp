/*
 * Arranges the next copy of the program through the platform app, and only then asks this one to
 * quit. Both failure paths return before the quit, so a false result leaves this copy running.
 */
#include "app/shell/Relauncher.h"

#include "app/foundation/Logging.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/PlatformApp.h"

#include <QDir>

namespace stelvane {

Relauncher::Relauncher(PlatformApp& app, QString program, QStringList launchArguments)
    : m_app(app)
    , m_program(std::move(program))
    , m_launchArguments(std::move(launchArguments))
{
}

QStringList Relauncher::arguments(RelaunchMode mode) const
{
    switch (mode) {
    case RelaunchMode::inFront:
        return m_launchArguments;
    case RelaunchMode::inBackground:
        // The flag goes on a copy of the list, so a later relaunch in front does not carry it.
        return m_launchArguments + QStringList{backgroundLaunchArgument()};
    }
    // Reached only by a value that is neither of the two above, which is treated as in front.
    return m_launchArguments;
}

bool Relauncher::relaunchApplication(RelaunchMode mode)
{
    // A relative path would be looked up in the waiting shell's PATH or working folder.
    if (!QDir::isAbsolutePath(m_program)) {
        qCWarning(lcApp) << "Relaunch refused: no absolute program path";
        return false;
    }
    const auto started = m_app.startAfterExit(m_program, arguments(mode));
    if (!started) {
        qCWarning(lcApp) << "Relaunch failed to start:" << started.error();
        return false;
    }
    qCInfo(lcApp) << "Relaunching after exit"
                  << (mode == RelaunchMode::inBackground ? "in the background" : "in front");
    m_app.quit();
    return true;
}

} // namespace stelvane
