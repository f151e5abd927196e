#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/CalendarSource.h"
#include "app/model/PostureSession.h"
#include "app/shell/DemoRun.h"
#include "app/shell/ExternalUrlOpener.h"
#include "app/shell/SidebarItem.h"
#include "app/shell/StoreFacts.h"
#include "app/update/MainBundle.h"
#include "app/update/SystemRelease.h"
#include "app/update/UpdateEndpoint.h"

#include <QByteArray>
#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>

namespace stelvane {

class AccountService;
class AccountSyncViewModel;
class KitEnvironment;
class ActivationPolicyController;
class AppearanceController;
class AppearanceProvider;
class AudioFeedbackProviding;
class CalibrationViewModel;
class Clock;
class ClockZoneWatching;
class CredentialRevocationEvents;
class DashboardViewModel;
class DayChangeSource;
class Defaults;
class HistoryStore;
class HistoryTrendViewModel;
class HistoryViewModel;
class InsightsViewModel;
class LoginItemControlling;
class MacSessionManager;
class MenuBarViewModel;
class ModelContext;
class MotionPrimer;
class MotionProviding;
class NotificationProviding;
class OpenWindowProxy;
class OutputDeviceObserving;
class PlatformApp;
class PlatformServices;
class ProgressViewModel;
class Relauncher;
class RunningSessionRecord;
class Scheduler;
class SecureStoring;
class SessionKeeper;
class SessionLifecycleCoordinator;
class SettingsStore;
class SettingsViewModel;
class SharedStateController;
class ShortcutIntents;
class SnoozeController;
class SyncMonitor;
class SystemStateEvents;
class UpdateChecker;

// The composition root: owns every store, service and session-engine object of the app for the
// life of the process. Construction builds and wires them over the program's interfaces and
// starts nothing: no service observer is installed, no motion or audio runs, the sync monitor
// is idle and no widget snapshot is written; the screen models load and follow the history
// (the history, trend and insights models once first asked for). Only the launch-time replay
// of volume records a crashed run left behind and the account's keychain read begin here, and
// both answer later; the sessions such a run kept beside the store are stored at once, before
// anything reads the history. Main thread only.
class AppContainer final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QUuid> lastFinishedSessionID READ lastFinishedSessionID WRITE setLastFinishedSessionID
            NOTIFY lastFinishedSessionIDChanged)
    Q_PROPERTY(std::optional<stelvane::SidebarItem> pendingSidebarItem READ pendingSidebarItem WRITE
            setPendingSidebarItem NOTIFY pendingSidebarItemChanged)
    Q_PROPERTY(std::optional<QString> recoveryNotice READ recoveryNotice NOTIFY recoveryNoticeChanged)

public:
    // The keychain service of the account profile.
    static inline const QString accountKeychainService = QStringLiteral("global.orrowin.stelvane.mac.account");

    // What the container is built over; each must outlive it.
    struct Environment {
        PlatformServices& platform;
        // The standard defaults suite.
        Defaults& defaults;
        // The clock is the scheduler's.
        Scheduler& scheduler;
        // The user's calendar: zone, first weekday and locale.
        Calendar calendar;
        // Builds the calendar of the zone the system names now, after a change of zone;
        // without it the calendar stays `calendar` for the life of the process.
        CalendarSource::Builder systemCalendar = {};
        // Tells of wall-clock and zone changes; without one only the day timer runs.
        ClockZoneWatching* clockZone = nullptr;
        PlatformApp& app;
        OpenWindowProxy& windows;
        // Starts the program again from the path taken at start-up.
        Relauncher& relauncher;
        // "-screenshots": the dashboard shows demonstration values.
        bool screenshots = false;
        // A running session and the saves that failed are kept beside a store file, for the
        // next start to recover; false under the test host, whose store is new each run.
        bool keepsSessionRecord = true;
        // Given the session manager and the history store once they are built; none in tests
        // that run no intents.
        ShortcutIntents* intents = nullptr;
        // The demo run: settings never written are stored onboarded with the recording's
        // calibration, when it could be read.
        struct DemoRun {
            std::optional<demo::Calibration> calibration{};
        };
        std::optional<DemoRun> demoRun{};
        // The self-update's facts of this run.
        struct Updates {
            // The bundle found at start-up, kept for the life of the process; none for a
            // program outside one.
            std::optional<MainBundle> bundle{};
            // The per-user download root; none without a cache folder.
            std::optional<QString> root{};
            // Where the system names its release.
            QString osReleasePath = QString::fromLatin1(SystemRelease::defaultPath);
            // False under the test and preview hosts: no cleanup and no check by itself.
            bool scheduledChecks = true;
            // The key releases are signed with: the build's own, none unless it pinned one.
            // Without it no update is downloaded; the banner sends the user to the web.
            QByteArray publicKey{};
            // The web host of updates and help: the build's own. Without a host nothing checks
            // for updates and there is no help page.
            UpdateEndpoint endpoint = UpdateEndpoint::builtIn();
        };
        Updates updates{};
    };

    AppContainer(ModelContext& mainContext, StoreFacts store, Environment environment, QObject* parent = nullptr);
    ~AppContainer() override;

    SettingsStore& settingsStore() const { return *m_settingsStore; }
    HistoryStore& historyStore() const { return *m_historyStore; }
    MotionProviding& motion() const { return *m_motion; }
    AudioFeedbackProviding& audio() const { return *m_audio; }
    NotificationProviding& notifications() const { return *m_notifications; }
    OutputDeviceObserving& devices() const { return *m_devices; }
    LoginItemControlling& loginItem() const { return *m_loginItem; }
    MacSessionManager& session() const { return *m_session; }
    // Keeps what the store does not hold yet in the running-session record.
    const SessionKeeper& sessionKeeper() const { return *m_keeper; }
    SnoozeController& snooze() const { return *m_snooze; }
    SessionLifecycleCoordinator& lifecycle() const { return *m_lifecycle; }
    ActivationPolicyController& activationPolicy() const { return *m_activationPolicy; }
    AppearanceController& appearance() const { return *m_appearance; }
    // The scheme the interface draws in, for what paints outside the palette (the tray icon).
    AppearanceProvider& appearanceProvider() const { return *m_appearanceProvider; }
    // What every screen draws with: the symbols and the reduce-motion switch.
    KitEnvironment& kit() const { return *m_kit; }
    SharedStateController& sharedState() const { return *m_sharedState; }
    // The model behind the tray icon and its panel.
    MenuBarViewModel& menuBar() const { return *m_menuBar; }
    // The model behind the Today screen.
    DashboardViewModel& dashboard() const { return *m_dashboard; }
    // The model behind the calibration window.
    CalibrationViewModel& calibration() const { return *m_calibration; }
    // The model behind the history list, the calendar's day panel and the session detail.
    // This model and the next two are built when first asked for, so the history is read for
    // them only once a screen that shows them is made.
    HistoryViewModel& history();
    // The daily points behind the Trends chart.
    HistoryTrendViewModel& trend();
    // The week in review behind the Insights screen.
    InsightsViewModel& insights();
    // Streaks, goals, level and badges behind the Progress screen and the session summary.
    ProgressViewModel& progress() const { return *m_progress; }
    // The one model behind the settings window, its panes and onboarding.
    SettingsViewModel& settings() const { return *m_settings; }
    AccountService& account() const { return *m_account; }
    SyncMonitor& sync() const { return *m_sync; }
    // The model behind the Data pane's account and sync rows.
    AccountSyncViewModel& accountSync() const { return *m_accountSync; }
    // The self-update: checks, downloads and installs, and the banner's state.
    UpdateChecker& updates() const { return *m_updates; }
    // The bundle found at start-up; none for a program outside one.
    const std::optional<MainBundle>& mainBundle() const { return m_mainBundle; }
    const ExternalUrlOpener& urlOpener() const { return m_urlOpener; }

    const StoreFacts& storeFacts() const { return m_store; }
    bool isUsingTemporaryStore() const { return m_store.isTemporary; }
    bool isScreenshotMode() const { return m_screenshots; }
    // The user's calendar now; `calendars()` hands a new one to every holder.
    const Calendar& calendar() const { return m_calendars->current(); }
    // Screen models that keep a calendar register here as they are built.
    CalendarSource& calendars() const { return *m_calendars; }
    // Reports the change of calendar day.
    DayChangeSource& dayChange() const { return *m_dayChange; }
    PlatformApp& app() const { return m_app; }
    // The wall clock every service reads (the scheduler's).
    const Clock& clock() const { return m_clock; }
    // Delayed work on the main thread, on the same clock.
    Scheduler& scheduler() const { return m_scheduler; }
    OpenWindowProxy& windows() const { return m_windows; }
    Relauncher& relauncher() const { return m_relauncher; }

    // Brings the built objects to life once launching has finished: applies the stored mode and
    // appearance, installs the reactions between the services, follows the calendar day and
    // starts the services in a fixed order. Runs once; later calls return at once. With
    // `afterFirstFrame`, what no window shows (the shared snapshot for the widget) waits for
    // finishLaunch.
    enum class Launch { whole, afterFirstFrame };
    void start(Launch launch = Launch::whole);
    bool didStart() const { return m_didStart; }
    // The rest of a start that waits for the first frame; once, and only after start.
    void finishLaunch();
    // When the application ends: ends a snooze, saves a running session, stops the lifecycle
    // and the audio (a dipped volume goes back) and writes the final widget snapshot. From its
    // start a finished session is only remembered: no window opens and nothing is posted.
    void shutdown();
    // Warms motion up for 3 s while the welcome window explains it. The container holds the
    // claim, so it is released on time even when the window closes first.
    void primeMotion();
    // Shows one stored session in the main window's history (a clicked summary notification,
    // the summary window's button). Any identifier is accepted.
    void showSessionInHistory(const QUuid& id);
    // Brings the main window forward on Today, opening it when it is closed (a clicked nudge or
    // notice). In the tray-only mode too, as every other way of opening the app does.
    void showToday();

    // The reactions that start installs, open to the tests.
    void handleMonitoringChanged(bool isMonitoring);
    void handleSessionFinished(const PostureSession& session);
    // The settings changed the stored history: the remembered last session goes and the
    // history reloads.
    void handleHistoryChanged();
    // Before the history model deletes every session: a running session goes unsaved, and so
    // does the remembered last session.
    void handleWillDeleteAll();
    void refreshForNewDay();
    // The account model's delete-history action over `settings`, held weakly: a running session
    // goes unsaved, every stored session goes, then the settings model's history-changed
    // callback runs. Nothing happens once the settings model is gone.
    static std::function<void()> deleteHistoryForAccount(SettingsViewModel& settings);

    // The session the summary window shows; notifies only on a change.
    std::optional<QUuid> lastFinishedSessionID() const { return m_lastFinishedSessionID; }
    void setLastFinishedSessionID(const std::optional<QUuid>& id);
    // Read from the store on every call: none once the record is gone.
    std::optional<PostureSession> lastFinishedSession() const;

    // Said after the start stored what a crash, or a save that failed up to quitting, had left
    // beside the store, or found that record unusable; kept until a session of a minute or
    // more (one that finishes with a summary) has ended, so that a session starting by itself
    // at once cannot take it away unseen. None when there is nothing to tell.
    std::optional<QString> recoveryNotice() const { return m_recoveryNotice; }

    // A section the main window must select next; notifies only on a change.
    std::optional<SidebarItem> pendingSidebarItem() const { return m_pendingSidebarItem; }
    void setPendingSidebarItem(const std::optional<SidebarItem>& item);

Q_SIGNALS:
    void lastFinishedSessionIDChanged();
    void pendingSidebarItemChanged();
    void recoveryNoticeChanged();

private:
    // Steps of start.
    void applyStoredPresentation();
    std::unique_ptr<UpdateChecker> makeUpdateChecker(Environment& environment);
    void observeDayChanges();
    // The screen models' figures read again from the history, those not built yet aside.
    void refreshModels();
    // Stores what the running-session record beside a store file kept, before anything reads
    // the history; none for a store that keeps no record.
    void recoverKeptSessions(bool keepsRecord);
    void setRecoveryNotice(const std::optional<QString>& notice);

    const StoreFacts m_store;
    const bool m_screenshots;
    PlatformApp& m_app;
    const Clock& m_clock;
    Scheduler& m_scheduler;
    OpenWindowProxy& m_windows;
    Relauncher& m_relauncher;
    SystemStateEvents& m_systemState;
    ExternalUrlOpener m_urlOpener;
    std::optional<QUuid> m_lastFinishedSessionID;
    std::optional<SidebarItem> m_pendingSidebarItem;
    std::optional<QString> m_recoveryNotice;
    bool m_didStart = false;
    bool m_didFinishLaunch = false;
    // Set first by shutdown.
    bool m_quitting = false;

    // In the order of construction, so they go in the reverse order.
    std::unique_ptr<CalendarSource> m_calendars;
    std::unique_ptr<ClockZoneWatching> m_ownClockZone;
    std::unique_ptr<DayChangeSource> m_dayChange;
    std::unique_ptr<AppearanceProvider> m_appearanceProvider;
    std::unique_ptr<ActivationPolicyController> m_activationPolicy;
    std::unique_ptr<AppearanceController> m_appearance;
    std::unique_ptr<KitEnvironment> m_kit;
    std::unique_ptr<SettingsStore> m_settingsStore;
    std::unique_ptr<HistoryStore> m_historyStore;
    std::unique_ptr<RunningSessionRecord> m_sessionRecord;
    std::unique_ptr<MotionProviding> m_motion;
    std::unique_ptr<MotionPrimer> m_motionPrimer;
    std::unique_ptr<AudioFeedbackProviding> m_audio;
    std::unique_ptr<NotificationProviding> m_notifications;
    std::unique_ptr<OutputDeviceObserving> m_devices;
    std::unique_ptr<LoginItemControlling> m_loginItem;
    std::unique_ptr<MacSessionManager> m_session;
    std::unique_ptr<SessionKeeper> m_keeper;
    std::unique_ptr<SnoozeController> m_snooze;
    std::unique_ptr<SessionLifecycleCoordinator> m_lifecycle;
    std::unique_ptr<SharedStateController> m_sharedState;
    std::unique_ptr<MenuBarViewModel> m_menuBar;
    std::unique_ptr<DashboardViewModel> m_dashboard;
    std::unique_ptr<CalibrationViewModel> m_calibration;
    // Built on first use; see history().
    std::unique_ptr<HistoryViewModel> m_history;
    std::unique_ptr<HistoryTrendViewModel> m_trend;
    std::unique_ptr<InsightsViewModel> m_insights;
    std::optional<QString> m_appVersion;
    std::unique_ptr<ProgressViewModel> m_progress;
    std::unique_ptr<SettingsViewModel> m_settings;
    std::unique_ptr<SecureStoring> m_keychain;
    std::unique_ptr<AccountService> m_account;
    std::unique_ptr<SyncMonitor> m_sync;
    std::unique_ptr<AccountSyncViewModel> m_accountSync;
    std::unique_ptr<UpdateChecker> m_updates;
    const bool m_scheduledUpdateChecks;
    const std::optional<MainBundle> m_mainBundle;
};

} // namespace stelvane
