#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/screen_models/SessionSummaryStats.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/DaySeriesCard.h"
#include "app/ui_kit/PostureSeriesChart.h"
#include "app/ui_kit/StatCard.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace stelvane {

class AdaptiveGridLayout;
class KitEnvironment;
class ScoreRing;

// The texts of one stored session's views, in the locale and on the wall clock of `calendar`.
// Pure functions of the session's stored values and its decoded series.

// A share as a whole percentage ("82%"), or "—" for one that is not a number.
QString sessionPercentText(double fraction);

// "Balanced sensitivity"; a stored level that is not a known one reads as balanced.
QString sessionSensitivityLine(const PostureSession& session);

// The five figures in order: duration, good posture, time looking down, nudges, peak neck load.
std::vector<StatCardContent> sessionStatTiles(
    const SessionSummaryStats& stats, StatDensity density, const LocaleFormat& locale);

// One line of the streaks card: a title and its value.
struct SessionStreakRow {
    QString title;
    QString value;

    friend bool operator==(const SessionStreakRow&, const SessionStreakRow&) = default;
};
// The longest good streak, the longest look-down, the average tilt and the average neck load
// with its part above neutral.
std::vector<SessionStreakRow> sessionStreakRows(const PostureSession& session, const LocaleFormat& locale);

// The tilt chart and the added-load chart over the minutes of the session, one point per
// recorded sample under the series key "session"; the load above neutral in the locale's unit,
// converted but not rounded. Each is described for assistive technology by what its data says
// (SessionSummaryStats::timelineDescription). None without recorded samples.
std::optional<RecordedSeriesCharts> sessionTimelineCharts(
    const SessionSummaryStats& stats, qreal chartHeight, const LocaleFormat& locale);
// What the timeline card says in place of the charts.
QString sessionTimelineMissingText();

// The score ring (no caption, line width 8), the time range, the sensitivity line and the
// score explainer's button, at the leading edge.
class SessionHeadlineRow : public QWidget {
    Q_OBJECT
public:
    SessionHeadlineRow(const KitEnvironment& kit, const SessionSummaryStats& stats, const Calendar& calendar,
        qreal ringDiameter, QWidget* parent = nullptr);

    ScoreRing& ring() const { return *m_ring; }

private:
    ScoreRing* m_ring = nullptr;
};

// The five figures as stat cards in columns at least `minimumTileWidth` wide and at least as
// wide as every tile needs to show its texts whole, as many as fit, 12 apart in both directions.
class SessionStatsGrid : public QWidget {
    Q_OBJECT
public:
    SessionStatsGrid(const KitEnvironment& kit, const SessionSummaryStats& stats, const LocaleFormat& locale,
        int minimumTileWidth, StatDensity density, QWidget* parent = nullptr);

    const std::vector<StatCard*>& tiles() const { return m_tiles; }
    // The narrowest a column may be.
    int columnMinimum() const;

private:
    AdaptiveGridLayout* m_grid = nullptr;
    std::vector<StatCard*> m_tiles;
};

// "Streaks & averages": the four rows and the note that the load is an estimate.
class SessionStreaksCard : public CardView {
    Q_OBJECT
public:
    SessionStreaksCard(const SessionSummaryStats& stats, const LocaleFormat& locale, QWidget* parent = nullptr);
};

// "How this session went": the two charts `chartHeight` high, divided by a faint line, or a
// sentence when nothing was recorded (or the series does not decode).
class SessionTimelineCard : public CardView {
    Q_OBJECT
public:
    SessionTimelineCard(
        const SessionSummaryStats& stats, const LocaleFormat& locale, qreal chartHeight, QWidget* parent = nullptr);

    // The charts, or null when the card shows its sentence instead.
    PostureSeriesChart* tiltChart() const { return m_tilt; }
    PostureSeriesChart* loadChart() const { return m_load; }

private:
    PostureSeriesChart* m_tilt = nullptr;
    PostureSeriesChart* m_load = nullptr;
};

// One session's sections stacked 18 apart: the headline with a 76-point ring, the figures in
// compact tiles at least 130 wide, the streaks card and the timeline with 130-point charts.
// Its height follows its width.
class SessionDetailView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal ringDiameter = 76;
    static constexpr int minimumTileWidth = 130;
    static constexpr qreal chartHeight = 130;

    SessionDetailView(const KitEnvironment& kit, const SessionSummaryStats& stats, const Calendar& calendar,
        QWidget* parent = nullptr);

    SessionHeadlineRow& headline() const { return *m_headline; }
    SessionStatsGrid& grid() const { return *m_grid; }
    SessionTimelineCard& timeline() const { return *m_timeline; }

private:
    SessionHeadlineRow* m_headline = nullptr;
    SessionStatsGrid* m_grid = nullptr;
    SessionTimelineCard* m_timeline = nullptr;
};

} // namespace stelvane
