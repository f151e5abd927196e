#include "app/shell/AppContainer.h"

#include "app/engine/MacSessionManager.h"
#include "app/engine/SessionLifecycleCoordinator.h"
#include "app/engine/SharedStateController.h"
#include "app/engine/SnoozeController.h"
#include "app/foundation/Observable.h"
#include "app/foundation/Scheduler.h"
#include "app/services/AudioFeedback.h"
#include "app/services/HeadphoneDeviceMonitor.h"
#include "app/services/LaunchAtLoginService.h"
#include "app/services/MotionManager.h"
#include "app/services/NotificationManager.h"
#include "app/services/SystemVolumeDimmer.h"
#include "app/settings/SettingsViewModel.h"
#include "app/shell/ActivationPolicyController.h"
#include "app/shell/AppearanceController.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/PlatformServices.h"
#include "app/storage/AccountService.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"
#include "app/storage/SyncMonitor.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/AppearanceProvider.h"

namespace stelvane {

AppContainer::AppContainer(ModelContext& mainContext, StoreFacts store, Environment environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_screenshots(environment.screenshots)
    , m_calendar(environment.calendar)
    , m_app(environment.app)
    , m_windows(environment.windows)
    , m_relauncher(environment.relauncher)
    , m_urlOpener([&platform = environment.platform](const QUrl& url) { return platform.openExternalUrl(url); })
{
    PlatformServices& platform = environment.platform;
    Defaults& defaults = environment.defaults;
    Scheduler& scheduler = environment.scheduler;

    // Activation policy and appearance; the appearance follows the desktop's preference.
    m_appearanceProvider = std::make_unique<AppearanceProvider>(platform.desktopColorScheme(), m_app.platformPalette());
    m_activationPolicy = std::make_unique<ActivationPolicyController>(m_app);
    m_appearance = std::make_unique<AppearanceController>(m_app, *m_appearanceProvider);
    m_kit = std::make_unique<KitEnvironment>();
    platform.followReduceMotion(m_kit->reduceMotion());

    // The stores.
    m_settingsStore = std::make_unique<SettingsStore>(defaults);
    m_historyStore = std::make_unique<HistoryStore>(mainContext, scheduler, m_calendar);

    // The device services. The cue player's construction replays the volume records an
    // interrupted run left behind; it runs again whenever the sound server (re)appears, since
    // the devices cannot be seen before.
    m_motion = std::make_unique<MotionManager>(platform.makeHeadMotionSource());
    auto dimmer = std::make_unique<SystemVolumeDimmer>(platform.outputVolume(), defaults, scheduler);
    platform.whenSoundServerConnects(dimmer.get(), [dimmer = dimmer.get()] { dimmer->recoverPendingRestores(); });
    m_audio = std::make_unique<AudioFeedback>(scheduler, std::move(dimmer), platform.toneOutputFactory());
    // Always built: without a notification server it reports notifications as unavailable.
    // The daily and streak reminders stored by an earlier run are armed again here.
    m_notifications
        = std::make_unique<NotificationManager>(platform.makeNotificationCenter(), scheduler, defaults, m_calendar);
    m_devices = std::make_unique<HeadphoneDeviceMonitor>(platform.outputDevices());
    auto loginItem = std::make_unique<LaunchAtLoginService>(platform.loginItems());
    loginItem->refresh();
    m_loginItem = std::move(loginItem);

    // The session engine.
    m_session = std::make_unique<MacSessionManager>(
        *m_motion, *m_audio, *m_notifications, *m_settingsStore, *m_historyStore, scheduler);
    m_session->updateConnectionState();
    m_snooze = std::make_unique<SnoozeController>(*m_session, scheduler, m_calendar);
    m_lifecycle = std::make_unique<SessionLifecycleCoordinator>(
        *m_session, *m_settingsStore, *m_devices, platform.systemState(), platform.processActivity());
    m_sharedState = std::make_unique<SharedStateController>(
        *m_session, *m_historyStore, platform.widgetSnapshotStore(), scheduler);
    m_sharedState->setReloadTimelines(platform.reloadWidgetTimelines());

    // The settings model; start installs its callbacks.
    m_settings = std::make_unique<SettingsViewModel>(SettingsViewModel::Services{
        .store = *m_settingsStore,
        .history = *m_historyStore,
        .notifications = *m_notifications,
        .audio = *m_audio,
        .loginItem = *m_loginItem,
        .session = *m_session,
        .clock = scheduler,
        .calendar = [this] { return m_calendar; },
    });

    // The account loads its profile from the keychain after construction; nothing waits.
    m_keychain = platform.makeSecureStore(accountKeychainService);
    m_account
        = std::make_unique<AccountService>(*m_keychain, platform.credentialChecker(), platform.credentialRevocations());
    m_sync = std::make_unique<SyncMonitor>(
        m_store.isCloudOpen, *m_historyStore, platform.cloudAccountStatus(), platform.cloudSyncEvents());

    // Deletions reach the other devices only through the mirrored store.
    m_settings->setDeletesEverywhere(m_store.isCloudOpen);
}

AppContainer::~AppContainer() = default;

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

void AppContainer::setPendingSidebarItem(const std::optional<SidebarItem>& item)
{
    if (assignIfChanged(m_pendingSidebarItem, item)) {
        Q_EMIT pendingSidebarItemChanged();
    }
}

} // namespace stelvane
