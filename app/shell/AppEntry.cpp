#include "app/shell/AppEntry.h"

#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/Logging.h"
#include "app/foundation/QtScheduler.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "app/shell/AppContainer.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppScenes.h"
#include "app/shell/DemoRun.h"
#include "app/shell/IntentRequest.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/LinuxPlatformServices.h"
#include "app/shell/LockFile.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/Relauncher.h"
#include "app/shell/ShortcutIntents.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StoreOpening.h"
#include "app/shell/TerminationSignals.h"
#include "app/update/BundleSignature.h"
#include "app/update/MainBundle.h"
#include "app/update/UpdateFolders.h"
#include "platform/notifications/FreedesktopNotificationCenter.h"
#include "platform/programs/ProgramStarter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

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

// Asks the running copy for `intent` over the application object's event loop and returns the
// exit code. A copy started for it gets no window and the environment of this process.
int requestIntent(ShortcutIntent intent)
{
    const QDBusConnection sessionBus = QDBusConnection::sessionBus();
    const QString program = QCoreApplication::applicationFilePath();
    // A desktop launcher throws the output away; a notification is then the only answer seen.
    std::unique_ptr<FreedesktopNotificationCenter> notifications;
    if (::isatty(STDOUT_FILENO) == 0) {
        notifications = std::make_unique<FreedesktopNotificationCenter>(sessionBus);
    }
    IntentRequest request({
        .bus = sessionBus,
        .launchInBackground
        = [&program] { return ProgramStarter().start(program, {backgroundLaunchArgument()}).has_value(); },
        .notifications = notifications.get(),
        .printAnswer = [](const QString& line) { print(stdout, line + u'\n'); },
        .printError = [](const QString& line) { print(stderr, line + u'\n'); },
    });
    // A request that ends at once (no session bus) ends before the loop runs, where quitting
    // the loop would be lost.
    std::optional<int> result;
    request.run(intent, [&result](int exitCode) {
        result = exitCode;
        QCoreApplication::exit(exitCode);
    });
    return result ? *result : QCoreApplication::exec();
}

// Prints the help or the version text, or runs an intent; the exit code, or nothing when the
// options ask for a run. `programPath` is the command line's first element.
std::optional<int> answerWithText(const LaunchOptions& options, const QString& programPath)
{
    switch (options.action) {
    case LaunchOptions::Action::showHelp:
        print(stdout, launchUsage(programPath));
        return 0;
    case LaunchOptions::Action::showVersion:
        print(stdout, QStringLiteral("Stelvane %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    case LaunchOptions::Action::runIntent:
        return requestIntent(*options.intent);
    case LaunchOptions::Action::run:
        break;
    }
    return std::nullopt;
}

} // namespace

bool checksUpdatesByItself(const QProcessEnvironment& environment)
{
    return !environment.contains(QStringLiteral("XCTestConfigurationFilePath"))
        && !environment.contains(QStringLiteral("XCODE_RUNNING_FOR_PREVIEWS"));
}

std::chrono::milliseconds trayHostWait(const QProcessEnvironment& environment)
{
    constexpr std::chrono::milliseconds minute = std::chrono::minutes(1);
    const QString value = environment.value(QStringLiteral("STELVANE_TRAY_HOST_WAIT_MS"));
    if (!isTestHost(environment) || value.isEmpty() || value.size() > 5
        || !std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return minute;
    }
    return std::min(std::chrono::milliseconds(value.toInt()), minute);
}

std::optional<int> answerWithoutDisplay(int& argc, char* argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    // Anything else goes through the application object, which takes out Qt's own options first.
    const auto options = parseLaunchOptions(arguments);
    if (!options && options.error().forIntent) {
        print(stderr, options.error().message + u'\n' + options.error().usage);
        return 2;
    }
    if (!options || options->action == LaunchOptions::Action::run) {
        return std::nullopt;
    }
    const QCoreApplication core(argc, argv);
    describeApplication(QCoreApplication::applicationFilePath());
    return answerWithText(*options, arguments.value(0));
}

std::optional<int> enterDemoProfile(int argc, char* argv[])
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    if (!demo::asksForDemo(arguments)) {
        return std::nullopt;
    }
    const auto entered = demo::enterOwnProfile(QProcessEnvironment::systemEnvironment());
    if (!entered) {
        print(stderr,
            QStringLiteral("The demo will not start: it has no profile of its own, since %1.\n").arg(entered.error()));
        return 1;
    }
    return std::nullopt;
}

int runApplication(QApplication& app, const QStringList& arguments, const QProcessEnvironment& launchEnvironment,
    const ApplicationHooks& hooks)
{
    QApplication::setDesktopFileName(appIdentifier);
    // Qt's raster engine splits a long antialiased fill into parts and hands all but one to the
    // global thread pool, waking a thread for each. With the default of a thread a core, every
    // frame of a live screen woke three, and the wake-ups cost more than the fills: about a
    // quarter of what monitoring with Today shown spent. Two threads: one for those parts
    // beside this thread, one for the app's own background job (a backup's import or export,
    // the cleanup of stale downloads), so that such a job does not hold up a paint.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    // Taken now and kept: a relaunch after an update must start the program at this path, and
    // after the swap the program's own path names the copy that was dropped.
    const QString executablePath = QCoreApplication::applicationFilePath();
    describeApplication(executablePath);

    const auto options = parseLaunchOptions(arguments, demo::dataPath(executablePath, demo::recordingName));
    if (!options) {
        print(stderr, options.error().message + u'\n' + options.error().usage);
        return 2;
    }
    if (const auto answered = answerWithText(*options, arguments.value(0))) {
        return *answered;
    }

    // What the program learns of the machine, read once here and handed on.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The demo never reaches the user's own store, settings, widget file or autostart entry.
    if (options->demo) {
        if (!demo::isInOwnProfile(environment)) {
            print(stderr, QStringLiteral("--demo runs only in its own profile.\n"));
            return 2;
        }
        qCInfo(lcApp).noquote() << "Demo profile:" << *demo::profileFolder(environment);
    }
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
    // must touch neither. The intents are on the instance's object from the start, so a copy
    // that sees the name can reach them; they run once the container has started. The demo has
    // a name and a lock of its own: it runs beside the user's own copy, and a second demo
    // brings the first forward, never the user's. The intents keep asking the user's copy.
    ShortcutIntents intents(sessionBus);
    const QString instanceName = options->demo ? SingleInstance::demoBusName : SingleInstance::busName;
    SingleInstance instance(sessionBus, instanceName,
        runtimeFolder.isEmpty() ? QString() : QDir(runtimeFolder).filePath(instanceName + QStringLiteral(".lock")));
    new IntentsAdaptor(instance, intents);
    switch (instance.claim(!options->background)) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::activatedOther:
        qCInfo(lcApp) << "Stelvane is already running; brought it forward";
        return 0;
    case SingleInstance::Claim::otherRunning:
        qCInfo(lcApp) << "Stelvane is already running";
        return 0;
    case SingleInstance::Claim::otherDidNotAnswer:
        print(stderr, QStringLiteral("Stelvane is already running but did not answer.\n"));
        return 1;
    case SingleInstance::Claim::lockedOut:
        print(stderr, QStringLiteral("Stelvane is already running.\n"));
        return 1;
    case SingleInstance::Claim::unguarded:
        print(stderr, instance.refusal() + u'\n');
        return 1;
    }

    // A copy with a runtime folder of its own (a second seat, a shared home) sees neither the
    // name nor the lock above, perhaps not even the same bus: the lock beside the store keeps
    // it off the history this copy records. The test host's store is its own.
    std::expected<QString, StoreError> storePath = std::unexpected(StoreError{});
    std::optional<LockFile> storeLock;
    if (!testHost) {
        storePath = ModelStore::storeLocation(dataFolder);
    }
    if (storePath) {
        switch (storeLock.emplace(storeLockPath(*storePath)).take()) {
        case LockFile::Outcome::held:
            break;
        case LockFile::Outcome::heldByAnother:
            print(stderr,
                QStringLiteral("Stelvane is already running: another copy uses the data folder %1.\n")
                    .arg(QFileInfo(*storePath).path()));
            return 1;
        case LockFile::Outcome::failed:
            qCWarning(lcPersistence).noquote()
                << QStringLiteral("The store lock %1 %2; a copy with another runtime folder is not kept off the store")
                       .arg(storeLock->path(), storeLock->failure());
            break;
        }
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
        .storeLocation = [&storePath] { return storePath; },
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
        .launchEnvironment = launchEnvironment,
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
    Relauncher relauncher(platform.app(), executablePath, relaunchArguments(*options, QDir::currentPath()));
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
            .keepsSessionRecord = !testHost,
            .intents = &intents,
            .demoRun = demoRun,
            .updates = {
                .bundle = MainBundle::locate(executablePath),
                .root = UpdateFolders::defaultRoot(),
                .scheduledChecks = checksUpdatesByItself(environment),
                .publicKey = BundleSignature::builtInRequirement().publicKey,
            },
        });

    // Launching finishes on the first turn of the event loop: the container starts (the stored
    // mode and appearance first) and a first run asks for onboarding. Quitting, by any road,
    // runs the shutdown.
    AppDelegate delegate(
        platform.app(), windows, {.opensWindowsAtLaunch = !options->background, .waitsForFirstFrame = true});
    delegate.setContainer(&container);
    delegate.install(app);
    // Autostart can run before the desktop's panel: in menu-bar-only mode a tray host is
    // waited for a minute before the main window stands in.
    AppScenes scenes(container,
        {.demoFeed = options->demo,
            .opensMainWindow = !options->background,
            .trayHostWait = trayHostWait(environment),
            .scheduler = &scheduler,
            .firstFrameShown = [&delegate] { delegate.applicationDidShowFirstFrame(); },
            .currentDesktops = desktops});
    instance.setActivationHandler([&delegate] { delegate.applicationShouldHandleReopen(); });
    // The scenes appear once the mode is in force: the tray icon with a host, the main window
    // in the regular mode; then the windows asked for meanwhile open.
    QMetaObject::invokeMethod(&app, [&scenes] { scenes.appear(); }, Qt::QueuedConnection);

    QMetaObject::invokeMethod(&app, [] { qCInfo(lcApp) << "Stelvane started"; }, Qt::QueuedConnection);
    if (hooks.started) {
        // Queued after the delegate's launch, so the container has started.
        QMetaObject::invokeMethod(&app, [&hooks, &container] { hooks.started(container); }, Qt::QueuedConnection);
    }
    return QApplication::exec();
}

} // namespace stelvane
