#pragma once

#include "app/ui_kit/AdaptiveGrid.h"

#include <QPointer>
#include <QScrollArea>

#include <array>

class QToolButton;

namespace stelvane {

class CardView;
class DayScoreBars;
class InsightsViewModel;
class KitEnvironment;
class KitTextBlock;
class StatCard;

// The Insights section, scrolling, 20 from the edges with its parts 20 apart: the week pager
// ("Previous week" with no lower limit, the week's range, "Next week" up to this week), then
// the week's report (four tiles, the daily score bars, the movement card and, when the model
// has one, the comparison with the week before) or, for a week without monitored time, the
// empty-week card. It re-reads the model on every change and updates its parts in place, and
// asks the model to refresh each time it is shown.
class InsightsView final : public QScrollArea {
    Q_OBJECT
public:
    InsightsView(
        const KitEnvironment& kit, InsightsViewModel& model, AdaptiveGridColumn columns, QWidget* parent = nullptr);

    static QString title();

    // Reads the model now.
    void refresh();

    QToolButton& previousButton() const { return *m_previous; }
    QToolButton& nextButton() const { return *m_next; }
    KitTextBlock& weekLabel() const { return *m_weekLabel; }
    QWidget& report() const { return *m_report; }
    CardView& emptyWeekCard() const { return *m_emptyWeek; }
    const std::array<StatCard*, 4>& statTiles() const { return m_stats; }
    AdaptiveGridLayout& statGrid() const { return *m_statGrid; }
    DayScoreBars& dayBars() const { return *m_bars; }
    const std::array<StatCard*, 2>& movementTiles() const { return m_movement; }
    KitTextBlock& breaksText() const { return *m_breaksText; }
    CardView& insightCard() const { return *m_insightCard; }
    KitTextBlock& insightText() const { return *m_insightText; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makePager();
    QWidget* makeReport(AdaptiveGridColumn columns);
    CardView* makeEmptyWeek();
    void showPreviousWeek();
    void showNextWeek();
    void updateSymbols();

    const KitEnvironment& m_kit;
    QPointer<InsightsViewModel> m_model;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    KitTextBlock* m_weekLabel = nullptr;
    QWidget* m_report = nullptr;
    CardView* m_emptyWeek = nullptr;
    AdaptiveGridLayout* m_statGrid = nullptr;
    std::array<StatCard*, 4> m_stats{};
    DayScoreBars* m_bars = nullptr;
    std::array<StatCard*, 2> m_movement{};
    KitTextBlock* m_breaksText = nullptr;
    CardView* m_insightCard = nullptr;
    KitTextBlock* m_insightText = nullptr;
};

} // namespace stelvane
