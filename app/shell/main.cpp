#include "app/foundation/Logging.h"
#include "app/shell/ApplicationShell.h"
#include "app/shell/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stelvane"));
    QApplication::setOrganizationDomain(QStringLiteral("orrowin.global"));
    QApplication::setApplicationVersion(QStringLiteral(STELVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("global.orrowin.stelvane.mac"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stelvane, a posture coach for head-tracking headphones"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    stelvane::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &stelvane::TerminationSignals::terminationRequested, &app, [](int number) {
        qCInfo(stelvane::lcApp) << "Quitting on signal" << number;
        QApplication::quit();
    });

    // Taken now: a relaunch after an update must start the program at this path.
    stelvane::ApplicationShell shell(QCoreApplication::applicationFilePath());
    shell.start();
    QMetaObject::invokeMethod(&app, [] { qCInfo(stelvane::lcApp) << "Stelvane started"; }, Qt::QueuedConnection);

    return QApplication::exec();
}
