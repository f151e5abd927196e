// Relaunches the program named by its argument the way the app does, then leaves through the
// event loop. The relaunched program finds this process's id in RELAUNCH_WATCHED_PID.
#include "app/shell/QtPlatformApp.h"
#include "app/shell/Relauncher.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        return 2;
    }
    stelvane::QtPlatformApp platform(QDBusConnection(QStringLiteral("stelvane-no-bus")));
    stelvane::Relauncher relauncher(platform, arguments[1], QCoreApplication::applicationPid());
    qputenv("RELAUNCH_WATCHED_PID", QByteArray::number(QCoreApplication::applicationPid()));
    QMetaObject::invokeMethod(
        &app,
        [&relauncher] {
            if (!relauncher.relaunchApplication()) {
                QCoreApplication::exit(3);
            }
        },
        Qt::QueuedConnection);
    const int code = QApplication::exec();
    std::puts("left the event loop");
    return code;
}
