#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/Logging.h"
#include "app/foundation/QtScheduler.h"
#include "widget/WidgetProgram.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <cstring>
#include <memory>
#include <optional>

using namespace stelvane;

namespace {

bool asksToRender(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--render") == 0 || std::strncmp(argv[i], "--render=", 9) == 0) {
            return true;
        }
    }
    return false;
}

void describeProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("stelvane-widget"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orrowin.global"));
    QCoreApplication::setApplicationVersion(QStringLiteral(STELVANE_VERSION));
}

// The help or the version text, printed; nothing when the arguments ask for neither.
std::optional<int> answerWithText(const WidgetArguments& arguments)
{
    if (arguments.help) {
        QTextStream(stdout) << widgetUsage();
        return 0;
    }
    if (arguments.version) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
                            << '\n';
        return 0;
    }
    return std::nullopt;
}

// Help and version need no display: when the command line, as given, asks for one of them, it
// is answered over a core application. Anything else, Qt's own options among them, goes
// through the application object, which takes those out first.
std::optional<int> answerWithoutDisplay(int& argc, char* argv[])
{
    QStringList given;
    for (int i = 0; i < argc; ++i) {
        given.append(QString::fromLocal8Bit(argv[i]));
    }
    const auto arguments = parseWidgetArguments(given);
    if (!arguments || (!arguments->help && !arguments->version)) {
        return std::nullopt;
    }
    const QCoreApplication core(argc, argv);
    describeProgram();
    return answerWithText(*arguments);
}

} // namespace

// The desktop widget: today's score, the streak and the live session, read from the snapshot
// the app shares, in a small window kept below the others.
int main(int argc, char* argv[])
{
    if (const auto answered = answerWithoutDisplay(argc, argv)) {
        return *answered;
    }
    // A picture needs no display and no widgets.
    const bool rendering = asksToRender(argc, argv);
    if (rendering && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::unique_ptr<QGuiApplication> app
        = rendering ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    describeProgram();
    QGuiApplication::setDesktopFileName(QStringLiteral("global.orrowin.stelvane.mac.widget"));

    QTextStream err(stderr);
    const auto arguments = parseWidgetArguments(QGuiApplication::arguments());
    if (!arguments) {
        err << "stelvane-widget: " << arguments.error() << "\n" << widgetUsage();
        return 2;
    }
    if (const auto answered = answerWithText(*arguments)) {
        return *answered;
    }

    const QLocale locale = QLocale::system();
    WidgetEnvironment environment{
        .configDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        .bus = QDBusConnection(QString()),
        .locale = locale,
        .calendar = [locale] { return systemCalendar(locale); },
        .openApp = [] { startAppBeside(QCoreApplication::applicationDirPath()); },
    };
    QtScheduler scheduler;

    if (arguments->renderFile) {
        if (const auto failure = renderWidget(*arguments, environment, scheduler)) {
            err << "stelvane-widget: " << *failure << "\n";
            return 1;
        }
        return 0;
    }

    environment.bus = QDBusConnection::sessionBus();
    ClockZoneWatcher watcher;
    WidgetProgram program(*arguments, std::move(environment), scheduler, watcher);
    program.start();
    qCInfo(lcWidget) << "Widget started";
    return QApplication::exec();
}
