#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/DaySeries.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/PostureSeriesChart.h"

#include <optional>

namespace stelvane {

class DayCardHeader;
class KitDivider;
class KitTextBlock;

// The tick step of the card's hour axis for its measured inner width; 3 before a measurement.
int daySeriesHourStep(qreal chartWidth);

// The card's hour ticks: the hours of the step, labelled as the calendar's locale writes them.
std::vector<PostureSeriesAxisTick> dayHourTicks(int step, const Calendar& calendar, const LocaleFormat& locale);

// The sentence that goes with every neck-load figure: it is an estimate, not a measurement.
QString neckLoadEstimateNote();

// A recorded series' tilt chart and added-load chart as every screen titles them: titles,
// captions, axis names, tints and the tilt chart's neutral rule. The caller adds the points,
// the x axis and the height.
struct RecordedSeriesCharts {
    PostureSeriesChartContent tilt;
    PostureSeriesChartContent load;
};
RecordedSeriesCharts recordedSeriesCharts(const QString& xAxisLabel, const LocaleFormat& locale);

// What the card's two charts plot: the head's tilt in degrees and the added neck load in the
// locale's mass unit (pounds under the US system, converted, not rounded), one line per
// session, over 0...24 hours with the given ticks.
using DaySeriesCharts = RecordedSeriesCharts;
DaySeriesCharts daySeriesCharts(const DaySeries& series, std::vector<PostureSeriesAxisTick> ticks,
    const Calendar& calendar, const LocaleFormat& locale);

// How one day went: a raised card with a heading and, for a day with readings, the tilt
// chart and the load chart under it, or else a line saying no detailed timeline was recorded.
// The card measures its inner width and applies it one event-loop turn later, never inside
// the layout pass that reported it; the width picks the density of the hour ticks.
class DaySeriesCard : public CardView {
    Q_OBJECT
public:
    explicit DaySeriesCard(QWidget* parent = nullptr);
    ~DaySeriesCard() override;

    // Shows `series`, with times in `calendar` (the container's, read at every refresh) and
    // texts, units and numbers in `locale`.
    void refresh(DaySeries series, Calendar calendar, LocaleFormat locale);

    const DaySeries& series() const { return m_series; }
    // The width the ticks follow: 0 until the first measurement has been applied.
    qreal chartWidth() const { return m_chartWidth; }
    // The charts, or null while the day has no readings.
    const PostureSeriesChart* tiltChart() const;
    const PostureSeriesChart* loadChart() const;
    bool showsEmptyNote() const;

private:
    void setChartWidth(qreal width);
    void rebuild();

    DaySeries m_series;
    std::optional<Calendar> m_calendar;
    std::optional<LocaleFormat> m_locale;
    qreal m_chartWidth = 0;
    DayCardHeader* m_header = nullptr;
    KitTextBlock* m_emptyNote = nullptr;
    PostureSeriesChart* m_tilt = nullptr;
    KitDivider* m_divider = nullptr;
    PostureSeriesChart* m_load = nullptr;
};

} // namespace stelvane
