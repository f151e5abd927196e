#include "app/shell/Relauncher.h"

#include "app/foundation/Logging.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/PlatformApp.h"

#include <QDir>

namespace stelvane {

Relauncher::Relauncher(PlatformApp& app, QString program)
    : m_app(app)
    , m_program(std::move(program))
{
}

QStringList Relauncher::arguments(RelaunchMode mode)
{
    switch (mode) {
    case RelaunchMode::inFront:
        return {};
    case RelaunchMode::inBackground:
        return {backgroundLaunchArgument()};
    }
    return {};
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
