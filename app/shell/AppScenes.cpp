/*
 * Builds the contents of the program's windows, tray icon and panel from the container's models,
 * and leaves it to a scene host to decide when each is needed. The constructor gives the host a
 * set of builder functions; appear() then sets it going, and the host calls back for each scene.
 * Buttons and menu entries go through one shared set of command actions, while requests for a
 * window go through the container's window proxy. The builders capture this object and read its
 * members when they run, so it has to outlive the scenes.
 */
#include "app/shell/AppScenes.h"

#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"
#include "app/screen_models/ProgressViewModel.h"
#include "app/screens/calibration/CalibrationView.h"
#include "app/screens/history/HistoryToolbar.h"
#include "app/screens/history/HistoryView.h"
#include "app/screens/history/InsightsView.h"
#include "app/screens/history/PostureTrendChart.h"
#include "app/screens/history/ProgressScreen.h"
#include "app/screens/monitoring/DashboardToolbar.h"
#include "app/screens/monitoring/DashboardView.h"
#include "app/screens/monitoring/MenuBarLabel.h"
#include "app/screens/monitoring/MenuBarLabelButton.h"
#include "app/screens/monitoring/MenuBarPanelView.h"
#include "app/screens/monitoring/OnboardingView.h"
#include "app/screens/monitoring/SessionDetailScreen.h"
#include "app/services/MotionProviding.h"
#include "app/settings/AccountSyncViewModel.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SettingsViewModel.h"
#include "app/shell/AppContainer.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/SessionSummaryScene.h"
#include "app/shell/StoreWarning.h"
#include "app/shell/TrayIcon.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/DailyGoalsCard.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/SettingsToolbarButton.h"
#include "app/update/UpdateChecker.h"

#include <QAction>
#include <QLayout>
#include <QPointer>

#include <functional>

namespace stelvane {

namespace {

// Closes the scene's window, which deletes it, if it is still there.
std::function<void()> closing(QWidget& window)
{
    // The QPointer turns null when the window is destroyed, so a view may call this late or twice
    // without touching a deleted widget.
    return [window = QPointer(&window)] {
        if (window) {
            window->close();
        }
    };
}

} // namespace

// The commands and the host refer to each other: the host takes m_commands, and openSettings
// reaches m_host through `this`. That works because the lambda reads m_host only when the command
// is used, after construction. In the same way screens() only wraps lambdas and reads no member
// itself, so it can be called from the initialiser list.
AppScenes::AppScenes(AppContainer& container, Options options, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_commands({
                     .openWindow = [&container](WindowID id) { container.windows().open(id); },
                     .openUrl = [&container](const QUrl& url) { container.urlOpener().open(url); },
                     .openSettings = [this] { m_host.openSettings(); },
                     .quit = [&container] { container.app().quit(); },
                 },
          container.updates().endpoint())
    , m_host(container.app(), container.kit(), m_commands, screens())
    , m_options(options)
{
    m_commands.followSession(container.session());
    m_host.setDemoFeed(options.demoFeed);
    // Moves the callback out of the stored copy: from here on the host has it, and
    // m_options.firstFrameShown must not be used again.
    m_host.setFirstFrameShown(std::move(m_options.firstFrameShown));
}

AppScenes::~AppScenes() = default;

void AppScenes::appear()
{
    // A background launch passes on neither the mode nor the tray wait, because no main window has
    // to stand in for a missing tray host.
    if (!m_options.opensMainWindow) {
        m_host.appearInBackground(m_container.windows());
        return;
    }
    // The mode is read now and not in the constructor, so this must be called after the container
    // has started. The length matters only for a late tray host: with the entry's default of a
    // minute and a host that registers after 10 seconds, the tray icon is used and the main window
    // need not stand in.
    m_host.appear(m_container.windows(),
        {.menuBarOnly = m_container.settingsStore().settings().menuBarOnlyMode,
            .length = m_options.trayHostWait,
            .scheduler = m_options.scheduler});
}

// The builders for calibration, onboarding, summary and settings return a new widget for the
// window they are given, while the main window and tray builders fill an existing object in place.
// State that has to survive a closed window therefore belongs in the container or in this object,
// not in the view.
SceneHost::Screens AppScenes::screens()
{
    return {
        .main = [this](MainWindow& window) { fillMainWindow(window); },
        .calibration = [this](QWidget& window) -> QWidget* { return makeCalibration(window); },
        .onboarding = [this](QWidget& window) -> QWidget* { return makeOnboarding(window); },
        .summary = [this](QWidget&) -> QWidget* {
            return new SessionSummaryScene(m_container,
                {.showSessionInHistory
                    = [container = &m_container](const QUuid& id) { container->showSessionInHistory(id); }});
        },
        // Each opening makes the window anew, so this runs whenever it appears.
        .settings = [this](QWidget& window) -> QWidget* {
            m_container.settings().refreshLoginItemMessage();
            PlatformApp& app = m_container.app();
            // This desktop has no sign-in provider, so the Data pane offers none.
            const std::optional<MainBundle>& bundle = m_container.mainBundle();
            auto* view = new SettingsView(m_container.settings(), m_container.accountSync(), m_container.updates(),
                m_container.kit(), m_dialogs,
                {.hasTrayHost = app.hasTrayHost(),
                    .onCalibrate = [windows = &m_container.windows()] { windows->open(WindowID::calibration); },
                    .bundle = bundle ? bundle->info : std::nullopt});
            // hasTrayHost above is only the value at opening; this keeps it current. The view is
            // the receiver, so the connection ends with it when the window is deleted.
            connect(&app, &PlatformApp::trayHostChanged, view, &SettingsView::setTrayHost);
            // The window is the view's fixed size.
            window.layout()->setSizeConstraint(QLayout::SetFixedSize);
            return view;
        },
        .panel = [this] { return makePanel(); },
        // The menu-bar label draws the icon; its spoken title is the tooltip.
        .tray =
            [this](TrayIcon& tray) {
                auto* label = new MenuBarLabelPresenter(m_container.menuBar(), m_container.kit().symbols(),
                    m_container.appearanceProvider(), m_options.currentDesktops, &tray);
                QSystemTrayIcon& icon = tray.icon();
                // Captures the tray's icon by reference and the presenter by pointer. Both
                // connections below use the tray as context and the presenter as sender, so
                // neither lambda can be called by them once one of the two is gone.
                const auto showIcon = [&icon, label] { icon.setIcon(label->icon()); };
                const auto showToolTip = [&icon, label] { icon.setToolTip(label->label().spokenTitle); };
                // Both run once by hand, so the tray has its icon and tooltip before the presenter
                // reports a first change.
                showIcon();
                showToolTip();
                connect(label, &MenuBarLabelPresenter::iconChanged, &tray, showIcon);
                connect(label, &MenuBarLabelPresenter::toolTipChanged, &tray, showToolTip);
            },
    };
}

// Titles are set for sections whose screens do not exist yet, which is why they come from static
// title() functions. The section builders hold the window by reference and are handed to that same
// window, so they must not be kept anywhere that outlives it.
void AppScenes::fillMainWindow(MainWindow& window)
{
    window.follow(m_container);
    addMenuBarLabel(window);
    // Each section's screen is made when it first comes on screen; Today's at once.
    window.setNavigationTitle(SidebarItem::history, HistoryView::title());
    window.setSectionBuilder(SidebarItem::history, [this, &window] { buildHistory(window); });
    window.setSectionBuilder(SidebarItem::trends, [this, &window] {
        window.section(SidebarItem::trends)
            .setScreen(new PostureTrendChart(m_container.kit(), m_container.clock(), m_container.trend()));
    });
    window.setNavigationTitle(SidebarItem::insights, InsightsView::title());
    // Insights and Progress get their settings button here, ahead of their screens. History and
    // Today get theirs with the toolbars made in buildHistory and buildToday, so adding one here
    // for them would show it twice.
    addSettingsItem(window, SidebarItem::insights);
    window.setSectionBuilder(SidebarItem::insights, [this, &window] {
        window.section(SidebarItem::insights)
            .setScreen(new InsightsView(m_container.kit(), m_container.insights(), MainWindow::insightsColumns));
    });
    window.setNavigationTitle(SidebarItem::today, DashboardView::title());
    window.setSectionBuilder(SidebarItem::today, [this, &window] { buildToday(window); });
    window.setNavigationTitle(SidebarItem::progress, ProgressScreen::title());
    addSettingsItem(window, SidebarItem::progress);
    window.setSectionBuilder(SidebarItem::progress, [this, &window] {
        window.section(SidebarItem::progress).setScreen(new ProgressScreen(m_container.kit(), m_container.progress()));
    });
    // A pushed session's detail, its heading in the window's title area.
    window.setSessionDetailFactory([this, window = &window](const QUuid& id) -> QWidget* {
        auto* screen = new SessionDetailScreen(id, m_container.history(), m_container.kit());
        const auto heading = [window, screen] { window->setSessionHeading(screen->title(), screen->subtitle()); };
        connect(screen, &SessionDetailScreen::headingChanged, window, heading);
        // Sets the heading for the session just pushed; the connection covers later changes, and
        // ends when the screen is deleted.
        heading();
        return screen;
    });
}

void AppScenes::buildHistory(MainWindow& window)
{
    // The sessions by day; its rows push onto the window's navigation.
    auto* history = new HistoryView(m_container.kit(), m_container.history(), m_container.motion().origin());
    // An activated row carries its session's id to pushSession; the detail screen itself comes
    // from the factory set in fillMainWindow.
    connect(history, &HistoryView::sessionActivated, &window, &MainWindow::pushSession);
    window.section(SidebarItem::history).setScreen(history);
    // A file panel given in the options takes the place of the desktop's own, so the caller can
    // decide how the toolbar's files are chosen.
    HistoryToolbar* items
        = history->makeToolbar(m_dialogs, m_options.filePanel ? *m_options.filePanel : m_desktopFiles);
    connect(
        &items->settingsButton(), &SettingsToolbarButton::settingsRequested, m_commands.settings(), &QAction::trigger);
    window.addToolbarItem(SidebarItem::history, items);
}

void AppScenes::buildToday(MainWindow& window)
{
    // Today, with its toolbar items; its rows push onto the window's navigation.
    auto* today
        = new DashboardView(m_container.kit(), {.model = m_container.dashboard(), .session = m_container.session()},
            MainWindow::dashboardColumns, [calibrate = m_commands.calibrate()] { calibrate->trigger(); });
    connect(today, &DashboardView::sessionActivated, &window, &MainWindow::pushSession);
    // The goals card takes the same progress model as the Progress screen and the panel, so no
    // separate count of the day's goals is kept here.
    today->setGoalsCard(new DailyGoalsCard(m_container.kit(), m_container.progress()));
    window.section(SidebarItem::today).setScreen(today);
    DashboardToolbar* items = today->makeToolbar();
    // Triggers the shared settings action instead of opening the window directly, so the button
    // and the menu entry take the same path.
    connect(
        &items->settingsButton(), &SettingsToolbarButton::settingsRequested, m_commands.settings(), &QAction::trigger);
    window.addToolbarItem(SidebarItem::today, items);
}

QWidget* AppScenes::makeCalibration(QWidget& window)
{
    return new CalibrationView(m_container.kit(), m_container.calibration(),
        {
            // Head motion asks no permission on this desktop, so it has no settings page for it.
            .openMotionPrivacySettings = {},
            .dismiss = closing(window),
        });
}

// The panel receives the command actions themselves, so its buttons and shortcuts act exactly as
// the menu does. The activation policy is passed as a function, because the mode can change while
// the panel exists and a value taken here would go stale. `app` is a local reference, but
// capturing it by reference binds to the platform object, so the function stays valid after the
// return.
QWidget* AppScenes::makePanel()
{
    AppContainer& container = m_container;
    const PlatformApp& app = container.app();
    auto* panel = new MenuBarPanelView(container.kit(),
        {
            .model = container.menuBar(),
            .session = container.session(),
            .snooze = container.snooze(),
            .progress = container.progress(),
            .settings = container.settingsStore(),
            .scheduler = container.scheduler(),
            .acknowledgement = m_breakAcknowledgement,
            .updates = &container.updates(),
        },
        {
            .toggleMonitoring = m_commands.toggleMonitoring(),
            .calibrate = m_commands.calibrate(),
            .dashboard = m_commands.dashboard(),
            .settings = m_commands.settings(),
            .quit = m_commands.quit(),
            .shortcuts = m_commands.shortcutActions(),
            .regularActivationPolicy = [&app] { return app.activationPolicy() == ActivationPolicy::regular; },
        });
    followStoreWarning(
        container, panel, [panel](const std::optional<QString>& warning) { panel->setStoreWarning(warning); });
    return panel;
}

void AppScenes::addSettingsItem(MainWindow& window, SidebarItem section)
{
    auto* button = new SettingsToolbarButton(m_container.kit());
    connect(button, &SettingsToolbarButton::settingsRequested, m_commands.settings(), &QAction::trigger);
    window.addToolbarItem(section, button);
}

void AppScenes::addMenuBarLabel(MainWindow& window)
{
    // With no tray host the label sits in the toolbar and opens the panel beneath itself.
    auto* button = new MenuBarLabelButton(m_container.menuBar(), m_container.kit());
    PlatformApp& app = m_container.app();
    // The button shows exactly when the tray icon cannot. Started without a host it is visible;
    // when one registers, trayHostChanged(true) hides it, and trayHostChanged(false) brings it
    // back.
    button->setVisible(!app.hasTrayHost());
    connect(&app, &PlatformApp::trayHostChanged, button, [button](bool present) { button->setVisible(!present); });
    // The rectangle is worked out at each click, since the window may have moved. A button of 40
    // by 24 whose top left corner is at (900, 60) on the screen gives QRect(900, 60, 40, 24), the
    // area the panel opens beneath.
    connect(button, &MenuBarLabelButton::panelRequested, button,
        [this, button] { m_toolbarPanel.toggle(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())); });
    window.addWindowToolbarItem(button);
}

// Finishing and dismissing are separate callbacks: `finished` asks the proxy for the calibration
// window, and `dismiss` closes this one. The lambdas capture the local reference `container`,
// which binds to the container itself and not to this call's frame.
QWidget* AppScenes::makeOnboarding(QWidget& window)
{
    AppContainer& container = m_container;
    auto* view = new OnboardingView(container.kit(),
        {
            .store = container.settingsStore(),
            .settings = container.settings(),
            .notifications = container.notifications(),
            .clock = container.clock(),
            .motionOrigin = container.motion().origin(),
        },
        {
            .primeMotion = [&container] { container.primeMotion(); },
            .finished = [&container] { container.windows().open(WindowID::calibration); },
            .dismiss = closing(window),
        });
    // Menu-bar-only mode cannot take effect without a tray host (see ActivationPolicyController).
    view->setMenuBarOnlyAvailable(container.app().hasTrayHost());
    // Keeps the choice in step when a tray host registers or leaves while onboarding is open.
    connect(&container.app(), &PlatformApp::trayHostChanged, view, &OnboardingView::setMenuBarOnlyAvailable);
    // Read once for each opening, unlike the tray host, which is followed for as long as the view
    // lives.
    view->setSyncAvailable(container.accountSync().isSyncAvailable());
    return view;
}

} // namespace stelvane
