#pragma once

#include "app/ui_kit/AdaptiveGrid.h"

#include <QScrollArea>
#include <QUuid>

#include <array>
#include <functional>

class QPushButton;

namespace stelvane {

class CardView;
class CoalescedRefresh;
class DashboardToolbar;
class DashboardViewModel;
class KitDivider;
class KitEnvironment;
class KitTextBlock;
class LiveSessionStrip;
class MacSessionManager;
class PrimaryButton;
class RecentSessionRow;
class ScoreRing;
class StatCard;

// The Today screen, scrolling, its sections 24 apart and 24 from the edges: "Check again" with
// the hardware sentence while no motion can arrive; the readiness card, or the live session
// while monitoring; today's score with its explanation; the daily goals (a card set from
// outside); six tiles in the adaptive columns it is given; and the five newest sessions, each
// opening its detail. It reads the model and the session and changes only what differs, once
// per turn of the event loop however many changes arrived, so hover, focus and an open popup
// survive. Each time it is shown it has the session re-derive its connection state.
class DashboardView final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr qsizetype rowCount = 5;
    static constexpr int readinessButtonWidth = 230;
    static constexpr int textMaximumWidth = 640;

    struct Sources {
        DashboardViewModel& model;
        MacSessionManager& session;
    };

    // `onCalibrate` opens the calibration window.
    DashboardView(const KitEnvironment& kit, Sources sources, AdaptiveGridColumn columns,
        std::function<void()> onCalibrate, QWidget* parent = nullptr);
    ~DashboardView() override;

    static QString title();

    // The toolbar's items for this screen, following the same model and session; the caller
    // takes it over.
    DashboardToolbar* makeToolbar() const;
    // Puts the daily goals card in its place, between the score and the tiles; the view takes
    // it over.
    void setGoalsCard(QWidget* card);

    // Reads everything now; otherwise it happens on the turn after a change.
    void refresh();

    QPushButton& checkAgainButton() const { return *m_checkAgain; }
    // Hidden unless the session cannot hear the headset.
    KitTextBlock& hardwareText() const { return *m_hardwareText; }
    CardView& readinessCard() const { return *m_readiness; }
    KitTextBlock& greeting() const { return *m_greeting; }
    KitTextBlock& readinessHint() const { return *m_hint; }
    PrimaryButton& readinessButton() const { return *m_readinessButton; }
    LiveSessionStrip& liveStrip() const { return *m_live; }
    ScoreRing& scoreRing() const { return *m_scoreRing; }
    KitTextBlock& scoreSubtitle() const { return *m_scoreSubtitle; }
    AdaptiveGridLayout& tileGrid() const { return *m_grid; }
    const std::array<StatCard*, 6>& tiles() const { return m_tiles; }
    CardView& emptyRecentCard() const { return *m_emptyRecent; }
    CardView& recentCard() const { return *m_recentCard; }
    const std::array<RecentSessionRow*, rowCount>& recentRows() const { return m_rows; }
    const std::array<KitDivider*, rowCount - 1>& recentDividers() const { return m_dividers; }

Q_SIGNALS:
    // A recent session was opened.
    void sessionActivated(const QUuid& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHardwareSection();
    QWidget* makeReadinessCard();
    QWidget* makeScoreCard();
    QWidget* makeTileGrid(AdaptiveGridColumn columns);
    QWidget* makeRecentSection();
    void checkAgain();
    void runReadinessAction();
    void refreshRecent();

    const KitEnvironment& m_kit;
    DashboardViewModel& m_model;
    MacSessionManager& m_session;
    std::function<void()> m_onCalibrate;

    QPushButton* m_checkAgain = nullptr;
    KitTextBlock* m_hardwareText = nullptr;
    CardView* m_readiness = nullptr;
    KitTextBlock* m_greeting = nullptr;
    KitTextBlock* m_hint = nullptr;
    PrimaryButton* m_readinessButton = nullptr;
    bool m_readinessCalibrates = false;
    LiveSessionStrip* m_live = nullptr;
    ScoreRing* m_scoreRing = nullptr;
    KitTextBlock* m_scoreSubtitle = nullptr;
    QWidget* m_goals = nullptr;
    AdaptiveGridLayout* m_grid = nullptr;
    std::array<StatCard*, 6> m_tiles{};
    CardView* m_emptyRecent = nullptr;
    CardView* m_recentCard = nullptr;
    std::array<RecentSessionRow*, rowCount> m_rows{};
    std::array<KitDivider*, rowCount - 1> m_dividers{};
    CoalescedRefresh* m_refresh = nullptr;
};

} // namespace stelvane
