#include "app/shell/Relauncher.h"

#include "app/foundation/Logging.h"
#include "app/shell/PlatformApp.h"

#include <QDir>

namespace stelvane {

Relauncher::Relauncher(PlatformApp& app, QString program, qint64 pid)
    : m_app(app)
    , m_program(std::move(program))
    , m_pid(pid)
{
}

QStringList Relauncher::shellArguments(const QString& program, qint64 pid)
{
    return {QStringLiteral("-c"), QStringLiteral(R"(while kill -0 "$1" 2>/dev/null; do sleep 0.2; done; exec "$0")"),
        program, QString::number(pid)};
}

bool Relauncher::relaunchApplication()
{
    // A relative path would be looked up in the shell's PATH or working folder, and a
    // non-positive id would make kill signal a whole process group.
    if (!QDir::isAbsolutePath(m_program) || m_pid <= 0) {
        qCWarning(lcApp) << "Relaunch refused: no absolute program path or process id";
        return false;
    }
    const auto started = m_app.startDetached(QStringLiteral("/bin/sh"), shellArguments(m_program, m_pid));
    if (!started) {
        qCWarning(lcApp) << "Relaunch failed to start:" << started.error();
        return false;
    }
    qCInfo(lcApp) << "Relaunching after exit";
    m_app.quit();
    return true;
}

} // namespace stelvane
