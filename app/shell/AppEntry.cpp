#include "app/shell/AppEntry.h"

#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/Logging.h"
#include "app/foundation/QtScheduler.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "app/shell/AppContainer.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppScenes.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/LinuxPlatformServices.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/Relauncher.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StoreOpening.h"
#include "app/shell/TerminationSignals.h"
#include "app/update/MainBundle.h"
#include "app/update/UpdateFolders.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimeZone>

#include <cstdio>

namespace stelvane {

namespace {

const QString appIdentifier = QStringLiteral("global.orrowin.stelvane.mac");
const QString appGroupIdentifier = QStringLiteral("T7Q4ZW2R9X.group.global.orrowin.stelvane.mac");

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Names the program and gives it the version of its bundle, or the built one.
void describeApplication(const QString& executablePath)
{
    QCoreApplication::setApplicationName(QStringLiteral("Stelvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orrowin.global"));
    QCoreApplication::setApplicationVersion(
        MainBundle::shortVersion(MainBundle::locate(executablePath)).value_or(QStringLiteral(STELVANE_VERSION)));
}

// Prints the help or the version text; false when the options ask for a run.
bool answerWithText(const LaunchOptions& options)
{
    switch (options.action) {
    case LaunchOptions::Action::showHelp:
        print(stdout, launchUsage());
        return true;
    case LaunchOptions::Action::showVersion:
        print(stdout, QStringLiteral("Stelvane %1\n").arg(QCoreApplication::applicationVersion()));
        return true;
    case LaunchOptions::Action::run:
        break;
    }
    return false;
}

} // namespace

bool checksUpdatesByItself(const QProcessEnvironment& environment)
{
    return !environment.contains(QStringLiteral("XCTestConfigurationFilePath"))
        && !environment.contains(QStringLiteral("XCODE_RUNNING_FOR_PREVIEWS"));
}

std::optional<int> answerWithoutDisplay(int& argc, char* argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    // Anything else goes through the application object, which takes out Qt's own options first.
    const auto options = parseLaunchOptions(arguments);
    if (!options || options->action == LaunchOptions::Action::run) {
        return std::nullopt;
    }
    const QCoreApplication core(argc, argv);
    describeApplication(QCoreApplication::applicationFilePath());
    answerWithText(*options);
    return 0;
}

int runApplication(QApplication& app)
{
    QApplication::setDesktopFileName(appIdentifier);
    // Taken now and kept: a relaunch after an update must start the program at this path, and
    // after the swap the program's own path names the copy that was dropped.
    const QString executablePath = QCoreApplication::applicationFilePath();
    describeApplication(executablePath);

    const auto options
        = parseLaunchOptions(QCoreApplication::arguments(), demo::dataPath(executablePath, demo::recordingName));
    if (!options) {
        print(stderr, options.error().message + u'\n' + options.error().usage);
        return 2;
    }
    if (answerWithText(*options)) {
        return 0;
    }

    // What the program learns of the machine, read once here and handed on.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const bool testHost = isTestHost(environment);
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QLocale locale = QLocale::system();
    // Asked again when the zone changes: Qt re-reads the zone link when it was replaced.
    const auto systemCalendar
        = [locale] { return Calendar(QTimeZone::systemTimeZone(), locale.firstDayOfWeek(), locale); };
    const QStringList desktops
        = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
    const QDBusConnection sessionBus = QDBusConnection::sessionBus();

    // Before the store opens and before the cue player replays volume records: a second copy
    // must touch neither.
    SingleInstance instance(sessionBus,
        runtimeFolder.isEmpty() ? QString() : QDir(runtimeFolder).filePath(appIdentifier + QStringLiteral(".lock")));
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::activatedOther:
        qCInfo(lcApp) << "Stelvane is already running; brought it forward";
        return 0;
    case SingleInstance::Claim::otherDidNotAnswer:
        print(stderr, QStringLiteral("Stelvane is already running but did not answer.\n"));
        return 1;
    case SingleInstance::Claim::lockedOut:
        print(stderr, QStringLiteral("Stelvane is already running.\n"));
        return 1;
    }

    TerminationSignals terminationSignals;
    terminationSignals.quitApplicationOnRequest();

    SettingsFileDefaults defaults(SettingsFileDefaults::pathForSuite(configFolder, appIdentifier));
    const std::optional<QString> dataFolderKnown
        = dataFolder.isEmpty() ? std::nullopt : std::optional<QString>(dataFolder);
    const OpenedSessionStore store = openSessionStore({
        .testHost = testHost,
        .defaults = defaults,
        .cloudEntitlement = &ModelStore::processHasCloudEntitlement,
        .factory = &ModelStore::openLocalOnly,
        .legacyCandidates =
            [&dataFolderKnown] {
                const auto group = dataFolderKnown
                    ? std::optional<QString>(QDir(*dataFolderKnown).filePath(appGroupIdentifier))
                    : std::nullopt;
                return ModelStore::legacyStoreCandidates(group, dataFolderKnown);
            },
        .storeLocation = [&dataFolder] { return ModelStore::storeLocation(dataFolder); },
    });
    qCInfo(lcPersistence).noquote() << QStringLiteral("Session store: %1%2")
                                           .arg(store.container->configuration().location.value_or(
                                                    QStringLiteral("(in memory)")),
                                               store.facts.isTemporary ? QStringLiteral(", temporary") : QString());

    LinuxPlatformServices platform({
        .sessionBus = sessionBus,
        .systemBus = QDBusConnection::systemBus(),
        .configFolder = configFolder,
        .executablePath = executablePath,
        .currentDesktops = desktops,
        .motionFeed = options->motionFeed,
    });
    std::optional<AppContainer::Environment::DemoRun> demoRun;
    if (options->demo) {
        auto calibration = demo::readCalibration(demo::dataPath(executablePath, demo::calibrationName));
        if (!calibration) {
            qCWarning(lcApp).noquote() << "The demo calibration cannot be read:" << calibration.error();
        }
        demoRun = AppContainer::Environment::DemoRun{
            .calibration = calibration ? std::optional(*calibration) : std::nullopt};
    }
    OpenWindowProxy windows(platform.app());
    Relauncher relauncher(platform.app(), executablePath, QCoreApplication::applicationPid());
    QtScheduler scheduler;
    ClockZoneWatcher clockZone;
    if (!clockZone.watchesClock() || !clockZone.watchesZone()) {
        qCInfo(lcApp) << "Clock changes" << (clockZone.watchesClock() ? "are" : "are not") << "noticed; zone changes"
                      << (clockZone.watchesZone() ? "are" : "are not");
    }
    AppContainer container(store.container->mainContext(), store.facts,
        {
            .platform = platform,
            .defaults = defaults,
            .scheduler = scheduler,
            .calendar = systemCalendar(),
            .systemCalendar = systemCalendar,
            .clockZone = &clockZone,
            .app = platform.app(),
            .windows = windows,
            .relauncher = relauncher,
            .screenshots = options->screenshots,
            .demoRun = demoRun,
            .updates = {
                .bundle = MainBundle::locate(executablePath),
                .root = UpdateFolders::defaultRoot(),
                .scheduledChecks = checksUpdatesByItself(environment),
            },
        });

    // Launching finishes on the first turn of the event loop: the container starts (the stored
    // mode and appearance first) and a first run asks for onboarding. Quitting, by any road,
    // runs the shutdown.
    AppDelegate delegate(platform.app(), windows);
    delegate.setContainer(&container);
    delegate.install(app);
    // Autostart can run before the desktop's panel: in menu-bar-only mode a tray host is
    // waited for a minute before the main window stands in.
    AppScenes scenes(
        container, {.demoFeed = options->demo, .trayHostWait = std::chrono::seconds(60), .scheduler = &scheduler});
    instance.setActivationHandler([&delegate] { delegate.applicationShouldHandleReopen(); });
    // The scenes appear once the mode is in force: the tray icon with a host, the main window
    // in the regular mode; then the windows asked for meanwhile open.
    QMetaObject::invokeMethod(&app, [&scenes] { scenes.appear(); }, Qt::QueuedConnection);

    QMetaObject::invokeMethod(&app, [] { qCInfo(lcApp) << "Stelvane started"; }, Qt::QueuedConnection);
    return QApplication::exec();
}

} // namespace stelvane
