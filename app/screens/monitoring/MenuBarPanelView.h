#pragma once

#include "app/foundation/Scheduler.h"
#include "app/screens/monitoring/MenuBarPanelContent.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace stelvane {

class BreakAcknowledgement;
class CoalescedRefresh;
class ConnectionStatusPill;
class KitEnvironment;
class KitTextBlock;
class LevelLine;
class LineLabel;
class MacSessionManager;
class MenuBarBreakCard;
class MenuBarViewModel;
class PanelFade;
class PanelStatCell;
class PostureGauge;
class PrimaryButton;
class ProgressViewModel;
class ScoreRing;
class SettingsStore;
class SnoozeController;
class TextButton;
class UpdateBanner;
class UpdateChecker;

// The panel that drops from the menu-bar label, 320 wide, its height following its content:
// the store warning, the update banner, the headline and the level line with the score ring, the head-tilt gauge, the
// session's figures (or the streak and today's score), the movement-break card, the footnote, and the actions: start or
// stop, calibrate, pause for a while, the dashboard, settings and quit.
//
// Everything it shows comes from menuBarPanelContent over the sources; it changes only what
// differs, once per turn of the event loop after any number of changes, so an open snooze
// menu, hover and focus survive a sample. While hidden it does no work and catches up when
// shown. Main thread only; the sources and actions must outlive it.
class MenuBarPanelView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;
    // How long "Break taken — nice reset." stays while the panel is open.
    static constexpr std::chrono::seconds acknowledgementLength{5};

    struct Sources {
        MenuBarViewModel& model;
        MacSessionManager& session;
        SnoozeController& snooze;
        const ProgressViewModel& progress;
        const SettingsStore& settings;
        // The snooze's now, the acknowledgement's wait and the stretch's countdown.
        Scheduler& scheduler;
        BreakAcknowledgement& acknowledgement;
        // The update checker whose banner the panel shows; none shows no banner.
        UpdateChecker* updates = nullptr;
    };

    // The shell's commands. The buttons trigger them; the panel also carries every command
    // that has a shortcut (`shortcuts`), so their keys work while it has the focus, without a
    // second shortcut on any key.
    struct Actions {
        QAction* toggleMonitoring = nullptr;
        QAction* calibrate = nullptr;
        QAction* dashboard = nullptr;
        QAction* settings = nullptr;
        QAction* quit = nullptr;
        QList<QAction*> shortcuts = {};
        // The app has the regular activation policy (a taskbar entry); none counts as regular.
        std::function<bool()> regularActivationPolicy = {};
    };

    MenuBarPanelView(const KitEnvironment& kit, Sources sources, Actions actions, QWidget* parent = nullptr);
    ~MenuBarPanelView() override;

    // The store's warning, shown as plain text; none hides the row.
    void setStoreWarning(const std::optional<QString>& warning);

    // What the panel reads now, and what it shows for that.
    MenuBarPanelInput input() const;
    const MenuBarPanelContent& content() const { return m_shown; }
    // Reads everything now; otherwise it happens on the turn after a change.
    void refresh();

    // Stops or, when a session can start, starts monitoring.
    void toggleMonitoring();

    KitTextBlock& storeWarningText() const { return *m_warningText; }
    QWidget& storeWarningRow() const { return *m_warning; }
    // The update banner, when the panel was given a checker.
    UpdateBanner* updateBanner() const { return m_updateBanner; }
    LineLabel& titleLabel() const { return *m_title; }
    KitTextBlock& statusMessage() const { return *m_message; }
    LevelLine& levelLine() const { return *m_levelLine; }
    ScoreRing& scoreRing() const { return *m_ring; }
    LineLabel& ringContext() const { return *m_ringContext; }
    PostureGauge& gauge() const { return *m_gauge; }
    QWidget& sessionRows() const { return *m_sessionRows; }
    QWidget& idleRow() const { return *m_idleRow; }
    PanelStatCell& cell(PanelCell which) const { return *m_cells.at(static_cast<std::size_t>(which)); }
    ConnectionStatusPill& sessionPill() const { return *m_sessionPill; }
    MenuBarBreakCard& breakCard() const { return *m_breakCard; }
    PanelFade& breakCardFade() const { return *m_breakCardFade; }
    KitTextBlock& footnote() const { return *m_footnote; }
    PanelFade& footnoteFade() const { return *m_footnoteFade; }
    PrimaryButton& monitoringButton() const { return *m_monitoring; }
    QPushButton& calibrateButton() const { return *m_calibrate; }
    QToolButton& snoozeButton() const { return *m_snooze; }
    QMenu& snoozeMenu() const { return *m_snoozeMenu; }
    TextButton& dashboardButton() const { return *m_dashboard; }
    TextButton& settingsButton() const { return *m_settings; }
    TextButton& quitButton() const { return *m_quit; }
    // Whether the acknowledgement's wait is running.
    bool isWaitingToClearAcknowledgement() const { return m_acknowledgementWait.isPending(); }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeFigures();
    QWidget* makeActions();
    void buildSnoozeMenu();
    // Runs a change the user asked for and shows its result at once, with the panel's fade.
    void withPanelAnimation(const std::function<void()>& action);
    void apply(const MenuBarPanelContent& content, bool animated);
    void runBreakAction(BreakCardAction action);
    void refreshSnoozeIcon();
    void armAcknowledgementWait();
    void followHeight();

    const KitEnvironment& m_kit;
    Sources m_sources;
    Actions m_actions;
    std::optional<QString> m_storeWarning;
    MenuBarPanelContent m_shown;
    bool m_filled = false;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_warning = nullptr;
    KitTextBlock* m_warningText = nullptr;
    UpdateBanner* m_updateBanner = nullptr;
    LineLabel* m_title = nullptr;
    KitTextBlock* m_message = nullptr;
    LevelLine* m_levelLine = nullptr;
    ScoreRing* m_ring = nullptr;
    LineLabel* m_ringContext = nullptr;
    PostureGauge* m_gauge = nullptr;
    QWidget* m_sessionRows = nullptr;
    QWidget* m_idleRow = nullptr;
    std::array<PanelStatCell*, 8> m_cells{};
    ConnectionStatusPill* m_sessionPill = nullptr;
    ConnectionStatusPill* m_idlePill = nullptr;
    MenuBarBreakCard* m_breakCard = nullptr;
    PanelFade* m_breakCardFade = nullptr;
    KitTextBlock* m_footnote = nullptr;
    PanelFade* m_footnoteFade = nullptr;
    PrimaryButton* m_monitoring = nullptr;
    QPushButton* m_calibrate = nullptr;
    QToolButton* m_snooze = nullptr;
    QMenu* m_snoozeMenu = nullptr;
    QAction* m_snoozeSeparator = nullptr;
    QAction* m_resume = nullptr;
    TextButton* m_dashboard = nullptr;
    TextButton* m_settings = nullptr;
    TextButton* m_quit = nullptr;
    CoalescedRefresh* m_refresh = nullptr;
    TaskHandle m_acknowledgementWait;
};

} // namespace stelvane
