#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/LocaleFormat.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/screen_models/TrendMetric.h"
#include "shared/Color.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace stelvane {

// What the trend chart shows of the trend model for one metric: the range's days, its average
// and its change against the period before. A plain value, so the chart's arithmetic is tested
// without a store.
struct TrendChartData {
    TrendMetric metric = TrendMetric::posture;
    QList<DailyTrendPoint> points = {}; // one per day of the range, in day order
    Date rangeStart = {};
    Date rangeEnd = {};
    QString rangeLabel = {};
    std::optional<double> average = std::nullopt; // over the days with data
    std::optional<double> change = std::nullopt; // average minus the previous period's
    double maxAddedNeckLoadKg = 0;
    double maxMonitoredMinutes = 0;

    // The model's values for `metric`.
    static TrendChartData of(const HistoryTrendViewModel& model, TrendMetric metric);

    friend bool operator==(const TrendChartData&, const TrendChartData&) = default;
};

// The value a day's bar plots: the score, the added load in kilograms or the minutes.
double trendPlottedValue(const DailyTrendPoint& point, TrendMetric metric);

// A day's value or the average as the summary writes it: "72%", "+~5 kg", "1h 5m"; "—" for
// nothing or a value that is not finite.
QString trendValueText(std::optional<double> value, TrendMetric metric, const LocaleFormat& locale);
// The size of a change, `magnitude` at least 0: "3%", "~1 lb", "12m".
QString trendMagnitudeText(double magnitude, TrendMetric metric, const LocaleFormat& locale);

// The change against the previous period as a capsule: its text and arrow.
struct TrendChangeBadge {
    QString text;
    QString symbol; // "arrow.up.right" for a rise, "arrow.down.right" otherwise

    friend bool operator==(const TrendChangeBadge&, const TrendChangeBadge&) = default;
};
// Nothing for no change, one that rounds to 0 in the model's unit (kilograms for the load,
// whatever the locale shows) and one that is not finite or too large to round.
std::optional<TrendChangeBadge> trendChangeBadge(
    std::optional<double> change, TrendMetric metric, const LocaleFormat& locale);

// The posture bars follow the score bands; the load is indigo, the time teal.
DynamicColor trendBarColor(TrendMetric metric, int score);
// 0.6 of the width per day of the range, days without data included, within 3...36 points.
qreal trendBarWidth(qreal chartWidth, qsizetype pointCount);
// Dimmed while another day is selected.
qreal trendBarOpacity(Date day, std::optional<Date> selectedDay);

// The y axis runs from 0 to this: 100 for the score, else a quarter above the largest day
// rounded up, at least 2 kg or 10 minutes.
double trendYUpperBound(TrendMetric metric, double maxAddedNeckLoadKg, double maxMonitoredMinutes);
// A y mark's label: "50", "11" (pounds in a US locale, no unit), "30m"; nothing for a value
// that is not finite.
std::optional<QString> trendAxisValueText(double value, TrendMetric metric, const LocaleFormat& locale);
// Days between x labels: about one label per 90 points, at least three labels' room.
qint64 trendXLabelStride(qsizetype pointCount, qreal chartWidth);
// Whole days from the start of rangeStart's day to the end of the later end's day, at least
// one day, in `calendar`.
DateInterval trendXDomain(Date rangeStart, Date rangeEnd, const Calendar& calendar);

// The day with data that `selectedDate` falls on.
std::optional<DailyTrendPoint> trendSelectedPoint(
    const QList<DailyTrendPoint>& points, std::optional<Date> selectedDate, const Calendar& calendar);

// The row above the chart: the selected day's value and its date, or the average of the range
// with the range label and the change badge.
struct TrendSummary {
    QString valueText;
    QString caption;
    std::optional<TrendChangeBadge> badge;
    std::optional<Date> selectedDay; // the selected point's day

    friend bool operator==(const TrendSummary&, const TrendSummary&) = default;
};
TrendSummary trendSummary(
    const TrendChartData& data, std::optional<Date> selectedDate, const Calendar& calendar, const LocaleFormat& locale);

// Where everything of the plot lies in a chart of a given size. Pure; no coordinate is NaN.
struct TrendChartLayout {
    struct Bar {
        Date day;
        QRectF rect;
        DynamicColor color = Color::accentTeal;
        qreal opacity = 1;
    };
    struct YMark {
        double value = 0;
        qreal y = 0;
        std::optional<QString> label;
        QRectF labelRect;
    };
    struct XLabel {
        Date day;
        QString text;
        QRectF rect;
    };
    // One day's column of the plot, from its start to the next day's.
    struct DaySpan {
        Date day;
        qreal left = 0;
        qreal right = 0;
    };

    QRectF plot;
    DateInterval xDomain;
    double yUpperBound = 1;
    qreal barWidth = 3;
    std::optional<qreal> averageY;
    std::vector<YMark> yMarks; // 0, half and the top
    std::vector<XLabel> xLabels;
    std::vector<Bar> bars; // the days with data
    std::vector<DaySpan> days; // every day of the range
};

TrendChartLayout trendChartLayout(const TrendChartData& data, std::optional<Date> selectedDay, const QRectF& area,
    const Calendar& calendar, const LocaleFormat& locale);

// The start of the day under `x` in the plot; nothing outside the plot.
std::optional<Date> trendDayAt(const TrendChartLayout& layout, qreal x, const Calendar& calendar);

} // namespace stelvane
