#include "app/shell/AppContainer.h"

#include "app/engine/MacSessionManager.h"
#include "app/engine/SessionAdjusting.h"
#include "app/engine/SessionKeeper.h"
#include "app/engine/SessionLifecycleCoordinator.h"
#include "app/engine/SharedStateController.h"
#include "app/engine/SnoozeController.h"
#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/DayChangeSource.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/foundation/Scheduler.h"
#include "app/screen_models/CalibrationViewModel.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/screen_models/InsightsViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/screen_models/ProgressViewModel.h"
#include "app/services/AudioFeedback.h"
#include "app/services/LaunchAtLoginService.h"
#include "app/services/MotionHeadsetMonitor.h"
#include "app/services/MotionManager.h"
#include "app/services/NotificationManager.h"
#include "app/services/SystemStateEvents.h"
#include "app/services/SystemVolumeDimmer.h"
#include "app/settings/AccountSyncViewModel.h"
#include "app/settings/SettingsViewModel.h"
#include "app/shell/ActivationPolicyController.h"
#include "app/shell/AppearanceController.h"
#include "app/shell/MotionPrimer.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/PlatformServices.h"
#include "app/shell/Relauncher.h"
#include "app/shell/ShortcutIntents.h"
#include "app/shell/StoreWarning.h"
#include "app/storage/AccountService.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/RunningSessionRecord.h"
#include "app/storage/SettingsStore.h"
#include "app/storage/SyncMonitor.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/update/UpdateChecker.h"
#include "shared/AppearanceProvider.h"

#include <QPointer>

namespace stelvane {

namespace {

// A callback that calls `method` on `target` while it lives, and does nothing once it is gone.
template <typename T, typename... Args>
std::function<void(Args...)> weakly(T* target, void (T::*method)(Args...))
{
    return [target = QPointer<T>(target), method](Args... args) {
        if (target) {
            (target.data()->*method)(std::forward<Args>(args)...);
        }
    };
}

// Runs `step` once the event loop turns, unless `target` is gone by then.
void later(QObject* target, std::function<void()> step)
{
    QMetaObject::invokeMethod(
        target,
        [target = QPointer(target), step = std::move(step)] {
            if (target) {
                step();
            }
        },
        Qt::QueuedConnection);
}

} // namespace

AppContainer::AppContainer(ModelContext& mainContext, StoreFacts store, Environment environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_screenshots(environment.screenshots)
    , m_app(environment.app)
    , m_clock(environment.scheduler)
    , m_scheduler(environment.scheduler)
    , m_windows(environment.windows)
    , m_relauncher(environment.relauncher)
    , m_systemState(environment.platform.systemState())
    , m_urlOpener([&platform = environment.platform](const QUrl& url) { return platform.openExternalUrl(url); })
    , m_scheduledUpdateChecks(environment.updates.scheduledChecks)
    , m_mainBundle(environment.updates.bundle)
{
    PlatformServices& platform = environment.platform;
    Defaults& defaults = environment.defaults;
    Scheduler& scheduler = environment.scheduler;

    // The user's calendar, handed anew to every holder when the zone changes, and the day.
    m_calendars = std::make_unique<CalendarSource>(environment.calendar, std::move(environment.systemCalendar));
    ClockZoneWatching* clockZone = environment.clockZone;
    if (!clockZone) {
        m_ownClockZone = std::make_unique<UnavailableClockZoneWatcher>();
        clockZone = m_ownClockZone.get();
    }
    m_dayChange = std::make_unique<DayChangeSource>(scheduler, *m_calendars, *clockZone);
    const Calendar& calendar = m_calendars->current();

    // Activation policy and appearance; the appearance follows the desktop's preference.
    m_appearanceProvider = std::make_unique<AppearanceProvider>(platform.desktopColorScheme(), m_app.platformPalette());
    m_activationPolicy = std::make_unique<ActivationPolicyController>(m_app);
    m_appearance = std::make_unique<AppearanceController>(m_app, *m_appearanceProvider);
    m_kit = std::make_unique<KitEnvironment>();
    platform.followReduceMotion(m_kit->reduceMotion());

    // The stores.
    m_settingsStore = std::make_unique<SettingsStore>(defaults);
    if (environment.demoRun && environment.demoRun->calibration
        && demo::prepareSettings(defaults, *m_settingsStore, *environment.demoRun->calibration)) {
        if (m_settingsStore->lastSaveFailed()) {
            qCWarning(lcApp) << "Demo profile set as onboarded and calibrated in memory only: writing the settings "
                                "failed";
        } else {
            qCInfo(lcApp) << "Demo profile stored as onboarded and calibrated";
        }
    }
    m_historyStore = std::make_unique<HistoryStore>(mainContext, scheduler, calendar);
    m_calendars->addHolder(*m_historyStore);
    recoverKeptSessions(environment.keepsSessionRecord);

    // The device services. The cue player's construction replays the volume records an
    // interrupted run left behind; it runs again whenever the sound server (re)appears, since
    // the devices cannot be seen before.
    m_motion = std::make_unique<MotionManager>(platform.makeHeadMotionSource());
    m_motionPrimer = std::make_unique<MotionPrimer>(*m_motion, scheduler);
    auto dimmer = std::make_unique<SystemVolumeDimmer>(platform.outputVolume(), defaults, scheduler);
    platform.whenSoundServerConnects(dimmer.get(), [dimmer = dimmer.get()] { dimmer->recoverPendingRestores(); });
    m_audio = std::make_unique<AudioFeedback>(scheduler, std::move(dimmer), platform.toneOutputFactory());
    // Always built: without a notification server it reports notifications as unavailable.
    // The daily and streak reminders stored by an earlier run are armed again here.
    auto notifications
        = std::make_unique<NotificationManager>(platform.makeNotificationCenter(), scheduler, defaults, calendar);
    m_calendars->addHolder(*notifications);
    m_notifications = std::move(notifications);
    // The headset is what delivers head motion, whatever the sound output is.
    m_devices = std::make_unique<MotionHeadsetMonitor>(*m_motion);
    auto loginItem = std::make_unique<LaunchAtLoginService>(platform.loginItems());
    loginItem->refresh();
    m_loginItem = std::move(loginItem);

    // The session engine.
    m_session = std::make_unique<MacSessionManager>(
        *m_motion, *m_audio, *m_notifications, *m_settingsStore, *m_historyStore, scheduler);
    m_session->updateConnectionState();
    m_keeper = std::make_unique<SessionKeeper>(*m_session, *m_historyStore, scheduler, m_sessionRecord.get());
    if (environment.intents) {
        environment.intents->registerDependencies(*m_session, *m_historyStore);
    }
    m_snooze = std::make_unique<SnoozeController>(*m_session, scheduler, calendar);
    m_calendars->addHolder(*m_snooze);
    m_lifecycle = std::make_unique<SessionLifecycleCoordinator>(
        *m_session, *m_settingsStore, *m_devices, platform.systemState(), platform.processActivity());
    m_sharedState = std::make_unique<SharedStateController>(
        *m_session, *m_historyStore, platform.widgetSnapshotStore(), scheduler);
    m_sharedState->setReloadTimelines(platform.reloadWidgetTimelines());

    // The screen models; each loads its first figures and then follows the history itself.
    const SessionStatusModel::Sources status{.session = *m_session,
        .settings = *m_settingsStore,
        .history = *m_historyStore,
        .clock = scheduler,
        .calendars = *m_calendars};
    m_menuBar = std::make_unique<MenuBarViewModel>(status);
    m_dashboard = std::make_unique<DashboardViewModel>(status, m_screenshots);
    // "Check again" also has a source that cannot be used now (a busy port) try again at once.
    m_dashboard->setOnRecheckHardware(weakly(m_motion.get(), &MotionProviding::refreshAvailability));
    m_calibration = std::make_unique<CalibrationViewModel>(CalibrationViewModel::Services{
        .motion = *m_motion, .settings = *m_settingsStore, .session = *m_session, .scheduler = scheduler});
    m_appVersion = MainBundle::shortVersion(environment.updates.bundle);
    // Starts from the empty history's snapshot, refreshes and then follows the history, the
    // settings, the notification permission and the session's monitoring flag by itself.
    m_progress = std::make_unique<ProgressViewModel>(ProgressViewModel::Sources{
        .history = *m_historyStore,
        .settings = *m_settingsStore,
        .notifications = *m_notifications,
        .clock = scheduler,
        .calendars = *m_calendars,
        .monitoring = ProgressViewModel::Monitoring::of(*m_session),
    });

    // The settings model; start installs its callbacks.
    m_settings = std::make_unique<SettingsViewModel>(SettingsViewModel::Services{
        .store = *m_settingsStore,
        .history = *m_historyStore,
        .notifications = *m_notifications,
        .audio = *m_audio,
        .loginItem = *m_loginItem,
        .session = *m_session,
        .clock = scheduler,
        .calendar = [this] { return m_calendars->current(); },
    });

    // The account loads its profile from the keychain after construction; nothing waits.
    m_keychain = platform.makeSecureStore(accountKeychainService);
    m_account
        = std::make_unique<AccountService>(*m_keychain, platform.credentialChecker(), platform.credentialRevocations());
    m_dashboard->setDisplayName([account = QPointer(m_account.get())]() -> std::optional<QString> {
        if (!account || !account->profile()) {
            return std::nullopt;
        }
        return account->profile()->displayName;
    });
    m_sync = std::make_unique<SyncMonitor>(
        m_store.isCloudOpen, *m_historyStore, platform.cloudAccountStatus(), platform.cloudSyncEvents());
    // The choice of sync for the next launch, beside what this launch opened.
    m_accountSync = std::make_unique<AccountSyncViewModel>(*m_account, *m_sync,
        AccountSyncViewModel::Facts{
            .isSyncAvailable = m_store.isCloudEntitled, .syncOpenFailed = m_store.cloudFellBack},
        defaults,
        AccountSyncViewModel::Actions{
            .deleteHistory = deleteHistoryForAccount(*m_settings),
            // Starts the program at the path taken at start-up and quits through the normal path.
            .relaunchApp = [&relauncher = m_relauncher] { relauncher.relaunchApplication(); },
        });

    // The self-update, after the account and sync.
    m_updates = makeUpdateChecker(environment);

    // Deletions reach the other devices only through the mirrored store.
    m_settings->setDeletesEverywhere(m_store.isCloudOpen);
}

AppContainer::~AppContainer() = default;

HistoryViewModel& AppContainer::history()
{
    if (!m_history) {
        m_history = std::make_unique<HistoryViewModel>(HistoryViewModel::Sources{.history = *m_historyStore,
            .settings = m_settingsStore.get(),
            .clock = m_scheduler,
            .calendars = *m_calendars,
            .appVersion = m_appVersion});
        m_history->setDeletesEverywhere(m_store.isCloudOpen);
        if (m_didStart) {
            m_history->setWillDeleteAll(weakly(this, &AppContainer::handleWillDeleteAll));
        }
    }
    return *m_history;
}

HistoryTrendViewModel& AppContainer::trend()
{
    if (!m_trend) {
        m_trend = std::make_unique<HistoryTrendViewModel>(HistoryTrendViewModel::Sources{
            .history = *m_historyStore, .clock = m_scheduler, .calendars = *m_calendars});
    }
    return *m_trend;
}

InsightsViewModel& AppContainer::insights()
{
    if (!m_insights) {
        m_insights = std::make_unique<InsightsViewModel>(
            InsightsViewModel::Sources{.history = *m_historyStore, .clock = m_scheduler, .calendars = *m_calendars});
    }
    return *m_insights;
}

void AppContainer::start(Launch launch)
{
    if (m_didStart) {
        return;
    }
    m_didStart = true;

    applyStoredPresentation();
    m_settings->setOnAppearanceModeChanged(weakly(m_appearance.get(), &AppearanceController::apply));
    m_settings->setOnMenuBarOnlyModeChanged(weakly(m_activationPolicy.get(), &ActivationPolicyController::apply));
    m_snooze->setResumeMonitoring(weakly(m_lifecycle.get(), &SessionLifecycleCoordinator::resumeAfterSnooze));
    m_session->setOnMonitoringChanged(weakly(this, &AppContainer::handleMonitoringChanged));
    m_session->setOnSessionFinished(weakly(this, &AppContainer::handleSessionFinished));
    m_settings->setOnHistoryChanged(weakly(this, &AppContainer::handleHistoryChanged));
    if (m_history) {
        m_history->setWillDeleteAll(weakly(this, &AppContainer::handleWillDeleteAll));
    }
    // The proxy belongs to the application, which outlives the container.
    m_settings->setOnRequestOnboarding([&windows = m_windows] { windows.open(WindowID::onboarding); });
    observeDayChanges();
    m_sync->start();
    // The keychain answers later; nothing here waits for it.
    later(m_account.get(), [account = m_account.get()] { account->start(); });
    m_loginItem->refresh();
    m_lifecycle->start();
    m_notifications->installDelegate(
        weakly(this, &AppContainer::showSessionInHistory), weakly(this, &AppContainer::showToday));
    later(m_notifications.get(), [notifications = m_notifications.get()] { notifications->refreshAuthorization(); });
    m_updates->start(m_scheduledUpdateChecks);
    if (launch == Launch::whole) {
        finishLaunch();
    }
}

void AppContainer::finishLaunch()
{
    if (!m_didStart || m_didFinishLaunch) {
        return;
    }
    m_didFinishLaunch = true;
    // Reads the whole history for the streak: a screen painting its first frame reads it too,
    // and the widget can wait that long.
    m_sharedState->begin();
}

std::unique_ptr<UpdateChecker> AppContainer::makeUpdateChecker(Environment& environment)
{
    const Environment::Updates& updates = environment.updates;
    const UpdateEndpoint& endpoint = updates.endpoint;
    const QPointer<SettingsStore> store(m_settingsStore.get());
    const QPointer<MacSessionManager> session(m_session.get());
    const QPointer<NotificationProviding> notifications(m_notifications.get());
    const auto setting
        = [store](bool AppSettings::* flag) { return [store, flag] { return store && store->settings().*flag; }; };
    // The checker judges what can install by the same key that the installation checks with.
    UpdateInstall::Options install;
    install.requirement.publicKey = updates.publicKey;
    return std::make_unique<UpdateChecker>(environment.defaults, environment.scheduler,
        UpdateChecker::Configuration{
            .currentVersion = MainBundle::shortVersion(updates.bundle).value_or(QStringLiteral("0")),
            .systemVersion = SystemRelease::versionId(updates.osReleasePath).value_or(QString()),
            .endpoint = endpoint,
            .publicKey = updates.publicKey,
            .updateFolder = updates.root.value_or(QString()),
        },
        UpdateChecker::Effects{
            .isEnabled = setting(&AppSettings::autoCheckUpdates),
            .autoInstalls = setting(&AppSettings::autoInstallUpdates),
            .sessionActive = [session] { return session && session->isMonitoring(); },
            .isAppInUse = [&app = m_app] { return app.isActive(); },
            .notifyInstallFailed =
                [store, notifications](const QString& version) {
                    if (store && store->settings().notificationsEnabled && notifications) {
                        notifications->postUpdateInstallFailed(version);
                    }
                },
            .fetchManifest = environment.platform.updateManifestFetch(endpoint),
            .installer = UpdateInstaller::standard({
                .session = UpdateNetwork::downloadSessionOptions(UpdateNetwork::systemTls(), endpoint),
                .root = updates.root,
                .runningBundle = updates.bundle ? std::optional(updates.bundle->path) : std::nullopt,
                .install = install,
            }),
            // Starts the program at the path taken at start-up, which a swap fills with the new one.
            .relaunch = [&relauncher = m_relauncher](RelaunchMode mode) { relauncher.relaunchApplication(mode); },
            // Only https leaves: a manifest's page has passed the trust rule, the others are built in.
            .open = [opener = m_urlOpener](const QUrl& url) { opener.open(url); },
            .cleanUpStaleDownloads
            = [root = updates.root](Date cutoff) { UpdateInstaller::cleanUpInBackground(cutoff, root); },
        });
}

void AppContainer::applyStoredPresentation()
{
    const AppSettings& settings = m_settingsStore->settings();
    m_activationPolicy->apply(settings.menuBarOnlyMode);
    m_appearance->apply(settings.appearanceMode);
}

void AppContainer::observeDayChanges()
{
    connect(m_dayChange.get(), &DayChangeSource::dayChanged, this, &AppContainer::refreshForNewDay);
    connect(&m_systemState, &SystemStateEvents::didWake, m_dayChange.get(), &DayChangeSource::systemDidWake);
    m_dayChange->start();
}

void AppContainer::shutdown()
{
    // Nothing is shown from here on: the session that ends below opens no window and posts no
    // notification that no running copy would answer.
    m_quitting = true;
    // An import's worker may hold the store's write lock: it is called off (it stores nothing)
    // and waited for, so that the session's save below reaches the store before the process ends.
    m_historyStore->callOffExternalWrites();
    // A snooze resumes the session first, so that it is saved as running.
    m_snooze->resume();
    m_session->stopMonitoring();
    // A save that failed is tried once more; what still is not stored waits for the next start.
    m_keeper->finish();
    m_lifecycle->stop();
    // Puts back a volume lowered around a cue; bounded by the volume client's own wait.
    m_audio->stop();
    m_sharedState->finish();
}

void AppContainer::handleMonitoringChanged(bool isMonitoring)
{
    if (isMonitoring) {
        // A new session ends the snooze without the resume action.
        m_snooze->clearWithoutResuming();
        m_lifecycle->monitoringDidStart();
        m_audio->prepareEngine();
        return;
    }
    m_lifecycle->endActivity();
    refreshModels();
}

void AppContainer::handleSessionFinished(const PostureSession& session)
{
    setLastFinishedSessionID(session.id);
    // The notice spoke of the last session, which this one is now. It stayed for the whole of
    // this session: one may start on its own within a second of the start, before anybody looked.
    setRecoveryNotice(std::nullopt);
    if (m_quitting) {
        return;
    }
    const AppSettings& settings = m_settingsStore->settings();
    if (settings.showSessionSummaryOnStop && m_app.isActive()) {
        m_windows.open(WindowID::summary);
    } else if (settings.notificationsEnabled && m_notifications->isAuthorized()) {
        m_notifications->postSessionSummary(session);
    } else if (settings.showSessionSummaryOnStop) {
        m_windows.open(WindowID::summary);
    }
}

void AppContainer::handleHistoryChanged()
{
    setLastFinishedSessionID(std::nullopt);
    refreshModels();
}

void AppContainer::refreshModels()
{
    m_menuBar->refresh();
    m_dashboard->refresh();
    m_progress->refresh();
    // A model built later reads the history then.
    if (m_history) {
        m_history->reload();
    }
    if (m_trend) {
        m_trend->refresh();
    }
    if (m_insights) {
        m_insights->refresh();
    }
}

void AppContainer::handleWillDeleteAll()
{
    m_session->discardSession();
    setLastFinishedSessionID(std::nullopt);
}

void AppContainer::refreshForNewDay()
{
    refreshModels();
    m_sharedState->publish(true);
}

std::function<void()> AppContainer::deleteHistoryForAccount(SettingsViewModel& settings)
{
    return [settings = QPointer(&settings)] {
        if (!settings) {
            return;
        }
        settings->session().discardSession();
        settings->history().deleteAll();
        if (const auto& historyChanged = settings->onHistoryChanged()) {
            historyChanged();
        }
    };
}

void AppContainer::primeMotion()
{
    m_motionPrimer->prime();
}

void AppContainer::showSessionInHistory(const QUuid& id)
{
    if (m_history) {
        m_history->reload();
    }
    history().setSelection({id});
    setPendingSidebarItem(SidebarItem::history);
    m_windows.open(WindowID::main);
}

void AppContainer::showToday()
{
    setPendingSidebarItem(SidebarItem::today);
    m_windows.open(WindowID::main);
}

void AppContainer::setLastFinishedSessionID(const std::optional<QUuid>& id)
{
    if (assignIfChanged(m_lastFinishedSessionID, id)) {
        Q_EMIT lastFinishedSessionIDChanged();
    }
}

std::optional<PostureSession> AppContainer::lastFinishedSession() const
{
    if (!m_lastFinishedSessionID) {
        return std::nullopt;
    }
    return m_historyStore->session(*m_lastFinishedSessionID);
}

void AppContainer::recoverKeptSessions(bool keepsRecord)
{
    // A store in memory or one that is new each run has nothing to come back to, and the
    // screenshots' session is no session at all.
    const std::optional<QString> storeFile = m_historyStore->storeFile();
    if (!keepsRecord || m_screenshots || m_store.isTemporary || !storeFile) {
        return;
    }
    m_sessionRecord = std::make_unique<RunningSessionRecord>(RunningSessionRecord::pathBeside(*storeFile));
    const RunningSessionRecord::Recovery recovery = m_sessionRecord->moveIntoStore(*m_historyStore);
    if (recovery.unusable == RunningSessionRecord::Unusable::Reason::laterVersion) {
        // That version's record stays as it is: this run keeps none of its own over it.
        m_sessionRecord.reset();
        qCWarning(lcPersistence) << "Sessions of this run are not kept for recovery after a crash";
    }
    setRecoveryNotice(stelvane::recoveryNotice(recovery, m_calendars->current()));
}

void AppContainer::setRecoveryNotice(const std::optional<QString>& notice)
{
    if (assignIfChanged(m_recoveryNotice, notice)) {
        Q_EMIT recoveryNoticeChanged();
    }
}

void AppContainer::setPendingSidebarItem(const std::optional<SidebarItem>& item)
{
    if (assignIfChanged(m_pendingSidebarItem, item)) {
        Q_EMIT pendingSidebarItemChanged();
    }
}

} // namespace stelvane
