#pragma once

#include "app/foundation/Date.h"
#include "app/model/PostureSession.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

namespace stelvane {

class DaySeriesCard;
class DayTimelineChart;
class HistorySessionRow;
class HistoryViewModel;
class KitEnvironment;
class KitTextBlock;
class PanelFade;
class ScoreRing;
struct DailyPostureSummary;

// The spoken form of the chosen day's summary card: the ring, then its three texts.
QString historyDaySummaryAccessibleName(const HistoryViewModel& model, const DailyPostureSummary& summary);

// Under the history calendar, the chosen day: a card with its score ring, title, day line and
// added neck load (read as one element), the day's timeline and its tilt and load charts, then
// its sessions as rows, newest first. It fades in as a day is chosen, in afresh as another day
// replaces the shown one, and out as the choice is cleared (0.15 s ease-out, at once under
// reduce motion), keeping the last day's content while it fades out. A session row or a
// timeline bar asks for that session's detail.
class HistoryDayPanel final : public QWidget {
    Q_OBJECT
public:
    // `kit` and `model` must outlive the panel.
    HistoryDayPanel(const KitEnvironment& kit, const HistoryViewModel& model, QWidget* parent = nullptr);

    // Reads the model's chosen day now.
    void refresh();

    // Whether the panel shows, or is fading in; false from the start of a fade out.
    bool isShown() const;
    PanelFade& fade() const { return *m_fade; }

    ScoreRing& ring() const { return *m_ring; }
    QWidget& summaryCard() const;
    KitTextBlock& titleText() const { return *m_title; }
    KitTextBlock& summaryText() const { return *m_summary; }
    KitTextBlock& loadText() const { return *m_load; }
    DayTimelineChart& timeline() const { return *m_timeline; }
    DaySeriesCard& series() const { return *m_series; }
    const std::vector<HistorySessionRow*>& rows() const { return m_rows; }

Q_SIGNALS:
    void sessionActivated(const QUuid& id);

private:
    QWidget* makeSummaryCard();
    void showSessions(const QList<PostureSession>& sessions);

    const KitEnvironment& m_kit;
    const HistoryViewModel& m_model;
    PanelFade* m_fade = nullptr;
    QWidget* m_summaryContent = nullptr;
    ScoreRing* m_ring = nullptr;
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_summary = nullptr;
    KitTextBlock* m_load = nullptr;
    DayTimelineChart* m_timeline = nullptr;
    DaySeriesCard* m_series = nullptr;
    QWidget* m_rowsColumn = nullptr;
    QList<PostureSession> m_shownSessions;
    // The day the content is of; it stays while the panel fades out.
    std::optional<Date> m_shownDay;
    std::vector<HistorySessionRow*> m_rows;
};

} // namespace stelvane
