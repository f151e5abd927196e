/*
 * Turns the trend model's days into the texts, colours and rectangles a chart painter needs,
 * without drawing anything. TrendChartData::of copies one metric out of the model; trendSummary
 * and trendChartLayout then work from that copy together with a selection, a calendar and a
 * locale. trendDayAt goes the other way, from a position in a finished layout back to a day, so it
 * must be given the layout that is on screen. The functions keep no state between calls, and a
 * value that cannot be shown becomes a dash, a missing label or a position at the edge of the
 * plot.
 */
#include "app/ui_kit/TrendChartPresentation.h"

#include "app/foundation/Rounding.h"
#include "app/model/DurationFormat.h"
#include "shared/PostureFormat.h"
#include "shared/ScoreBand.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace stelvane {

namespace {

// A nominal day. Calendar days can last 23 or 25 hours at a clock change, so this serves as the
// fallback and the least length of the x domain, not as the step between days.
constexpr qreal secondsPerDay = 86'400;
constexpr qreal yLabelGap = 6;
constexpr qreal xLabelGap = 4;
const QString placeholder = QStringLiteral("\u2014");

// Whole minutes as seconds for formatDuration; nothing when that is not finite.
std::optional<QString> durationText(double minutes)
{
    const double seconds = minutes * 60.0;
    // Checked after the multiplication, because a finite but huge number of minutes can overflow
    // to infinity.
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    return formatDuration(seconds);
}

// "%.0f" in the C locale whatever the process's locale is.
QString wholeFixedText(double value)
{
    // The largest double has 309 digits before the point, so 400 holds it with its sign. to_chars
    // writes no terminator, which is why the length is passed on below.
    char buffer[400];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed, 0);
    if (result.ec != std::errc()) {
        return {};
    }
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // A small negative value such as -0.3 is written as "-0"; the sign is dropped.
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QFont axisFont()
{
    return TypeRamp::font(TextStyle::caption2);
}

// x of an instant along the domain, within the plot.
qreal domainPosition(Date instant, const DateInterval& domain, const QRectF& plot)
{
    const double span = domain.end.secondsSince(domain.start);
    // Written as a negation so that a NaN span is caught along with an empty or reversed one; the
    // division below needs a positive span.
    if (!(span > 0) || !std::isfinite(span)) {
        return plot.left();
    }
    // An instant outside the domain lands on the nearer edge. clamp lets NaN through, hence the
    // second test on the next line.
    const double fraction = std::clamp(instant.secondsSince(domain.start) / span, 0.0, 1.0);
    return plot.left() + (std::isfinite(fraction) ? fraction : 0.0) * plot.width();
}

// y grows downwards, so the height is taken off the bottom: 25 of an upper bound of 100, in a plot
// from y 10 to 210, gives 210 - 0.25 * 200 = 160. Values above the bound stop at the top edge.
qreal valuePosition(double value, double upper, const QRectF& plot)
{
    const double fraction = upper > 0 ? std::clamp(value / upper, 0.0, 1.0) : 0.0;
    return plot.bottom() - (std::isfinite(fraction) ? fraction : 0.0) * plot.height();
}

} // namespace

TrendChartData TrendChartData::of(const HistoryTrendViewModel& model, TrendMetric metric)
{
    TrendChartData data{.metric = metric,
        .points = model.points(),
        .rangeStart = model.rangeStart(),
        .rangeEnd = model.rangeEnd(),
        .rangeLabel = model.rangeLabel(),
        .maxAddedNeckLoadKg = model.maxAddedNeckLoadKg(),
        .maxMonitoredMinutes = model.maxMonitoredMinutes()};
    switch (metric) {
    case TrendMetric::posture:
        // Averaged from the copied points, so the average line and the bars describe the same
        // list.
        data.average = HistoryTrendViewModel::averageScore(data.points);
        data.change = model.scoreChange();
        break;
    case TrendMetric::load:
        data.average = HistoryTrendViewModel::averageAddedNeckLoad(data.points);
        data.change = model.addedNeckLoadChange();
        break;
    case TrendMetric::time:
        data.average = HistoryTrendViewModel::averageMonitoredMinutes(data.points);
        data.change = model.monitoredMinutesChange();
        break;
    }
    return data;
}

double trendPlottedValue(const DailyTrendPoint& point, TrendMetric metric)
{
    switch (metric) {
    case TrendMetric::posture:
        return point.score;
    case TrendMetric::load:
        return point.addedNeckLoadKg;
    case TrendMetric::time:
        return point.monitoredMinutes;
    }
    return 0;
}

QString trendValueText(std::optional<double> value, TrendMetric metric, const LocaleFormat& locale)
{
    if (!value || !std::isfinite(*value)) {
        return placeholder;
    }
    switch (metric) {
    case TrendMetric::posture:
        // A finite value can still be too large for the integer; it then reads as the placeholder.
        if (const auto whole = roundedInteger<qint64>(*value)) {
            return QStringLiteral("%1%").arg(*whole);
        }
        return placeholder;
    case TrendMetric::load:
        return PostureFormat::addedLoad(value, locale).value_or(placeholder);
    case TrendMetric::time:
        return durationText(*value).value_or(placeholder);
    }
    return placeholder;
}

QString trendMagnitudeText(double magnitude, TrendMetric metric, const LocaleFormat& locale)
{
    switch (metric) {
    case TrendMetric::posture:
        if (const auto whole = roundedInteger<qint64>(magnitude)) {
            return QStringLiteral("%1%").arg(*whole);
        }
        return placeholder;
    case TrendMetric::load:
        // Converted to the locale's unit before rounding: a change of 0.6 kg is about 1.3 lb and
        // reads "~1 lb".
        if (const auto whole = roundedInteger<qint64>(PostureFormat::displayMass(magnitude, locale))) {
            return QStringLiteral("~%1 %2").arg(*whole).arg(PostureFormat::massUnitSymbol(locale));
        }
        return placeholder;
    case TrendMetric::time:
        return durationText(magnitude).value_or(placeholder);
    }
    return placeholder;
}

std::optional<TrendChangeBadge> trendChangeBadge(
    std::optional<double> change, TrendMetric metric, const LocaleFormat& locale)
{
    if (!change) {
        return std::nullopt;
    }
    // Rounding serves as the test for a change worth showing; the text is made from the unrounded
    // size. The sign is left to the arrow, so the text is given the absolute value.
    const auto rounded = roundedInteger<qint64>(*change);
    if (!rounded || *rounded == 0) {
        return std::nullopt;
    }
    return TrendChangeBadge{.text = trendMagnitudeText(std::abs(*change), metric, locale),
        .symbol = *change > 0 ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right")};
}

DynamicColor trendBarColor(TrendMetric metric, int score)
{
    switch (metric) {
    case TrendMetric::posture:
        return scoreBandColor(scoreBand(score));
    case TrendMetric::load:
        return Color::loadIndigo;
    case TrendMetric::time:
        return Color::accentTeal;
    }
    return Color::accentTeal;
}

qreal trendBarWidth(qreal chartWidth, qsizetype pointCount)
{
    constexpr qreal narrowest = 3;
    constexpr qreal widest = 36;
    // The count is raised to 1 so that an empty range does not divide by zero. 30 days on a width
    // of 300 give 300 / 30 * 0.6 = 6; 7 days on 700 give 60, which is cut to 36.
    const qreal width = chartWidth / static_cast<qreal>(std::max<qsizetype>(pointCount, 1)) * 0.6;
    // clamp would return NaN unchanged.
    if (std::isnan(width)) {
        return narrowest;
    }
    return std::clamp(width, narrowest, widest);
}

qreal trendBarOpacity(Date day, std::optional<Date> selectedDay)
{
    return selectedDay && *selectedDay != day ? 0.35 : 1.0;
}

double trendYUpperBound(TrendMetric metric, double maxAddedNeckLoadKg, double maxMonitoredMinutes)
{
    // A largest day of 8.2 gives 10.25, rounded up to 11. With no load at all the result would be
    // 0, so the least value keeps the axis from collapsing; it also stands in when the largest is
    // not finite.
    const auto headroom = [](double largest, double least) {
        const double top = std::ceil(largest * 1.25);
        return std::isfinite(top) ? std::max(least, top) : least;
    };
    switch (metric) {
    case TrendMetric::posture:
        return 100;
    case TrendMetric::load:
        return headroom(maxAddedNeckLoadKg, 2);
    case TrendMetric::time:
        return headroom(maxMonitoredMinutes, 10);
    }
    return 100;
}

std::optional<QString> trendAxisValueText(double value, TrendMetric metric, const LocaleFormat& locale)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    switch (metric) {
    case TrendMetric::posture:
        if (const auto whole = roundedInteger<qint64>(value)) {
            return QString::number(*whole);
        }
        return std::nullopt;
    case TrendMetric::load: {
        const double shown = PostureFormat::displayMass(value, locale);
        // Formatted as text rather than through an integer, so a finite mark of any size gets a
        // label. A tie goes to the even digit: the half mark of an axis up to 5 is 2.5 and reads
        // "2".
        return std::isfinite(shown) ? std::optional(wholeFixedText(shown)) : std::nullopt;
    }
    case TrendMetric::time:
        if (const auto whole = roundedInteger<qint64>(value)) {
            return QStringLiteral("%1m").arg(*whole);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

qint64 trendXLabelStride(qsizetype pointCount, qreal chartWidth)
{
    const qint64 days = std::max<qint64>(pointCount, 1);
    // A width that is not a number (or too narrow) leaves the three slots; a huge one labels
    // every day.
    const qreal room = std::floor(chartWidth / 90);
    // The width is compared with the day count before the cast, since converting an infinite or
    // huge value to an integer is undefined. NaN fails the first comparison and gets three slots.
    const qint64 slots = room >= 3 ? (room >= static_cast<qreal>(days) ? days : static_cast<qint64>(room)) : qint64{3};
    // Division rounded up: 30 days on a width of 700 have 7 slots, so (30 + 6) / 7 = 5 days
    // between labels. The result is at least 1, which the label loop in trendChartLayout needs in
    // order to end.
    return std::clamp<qint64>((days + slots - 1) / slots, 1, days);
}

DateInterval trendXDomain(Date rangeStart, Date rangeEnd, const Calendar& calendar)
{
    const Date start = calendar.startOfDay(rangeStart).value_or(rangeStart);
    // With the ends in reverse order the domain still starts at rangeStart and covers that one
    // day.
    const Date later = std::max(rangeStart, rangeEnd);
    const Date last = calendar.startOfDay(later).value_or(later);
    // The day is added by the calendar, so a range that ends on a clock change still ends at
    // midnight.
    const Date end = calendar.addingDays(last, 1).value_or(start.addingSeconds(secondsPerDay));
    return DateInterval{.start = start, .end = std::max(end, start.addingSeconds(secondsPerDay))};
}

std::optional<DailyTrendPoint> trendSelectedPoint(
    const QList<DailyTrendPoint>& points, std::optional<Date> selectedDate, const Calendar& calendar)
{
    if (!selectedDate) {
        return std::nullopt;
    }
    const std::optional<Date> day = calendar.startOfDay(*selectedDate);
    if (!day) {
        return std::nullopt;
    }
    // Compared for equality, so each point's day must be the start of a day in this same calendar.
    // A day without data does not match, and the summary then shows the average as if nothing were
    // selected.
    const auto found = std::ranges::find_if(
        points, [&](const DailyTrendPoint& point) { return point.hasData && point.day == *day; });
    return found == points.end() ? std::nullopt : std::optional(*found);
}

TrendSummary trendSummary(
    const TrendChartData& data, std::optional<Date> selectedDate, const Calendar& calendar, const LocaleFormat& locale)
{
    if (const auto point = trendSelectedPoint(data.points, selectedDate, calendar)) {
        return TrendSummary{.valueText = trendValueText(trendPlottedValue(*point, data.metric), data.metric, locale),
            .caption = locale.date(point->day, u"EEEEMMMd", calendar.timeZone()),
            .badge = std::nullopt,
            .selectedDay = point->day};
    }
    return TrendSummary{.valueText = trendValueText(data.average, data.metric, locale),
        .caption = QStringLiteral("average \u00B7 ") + data.rangeLabel,
        .badge = trendChangeBadge(data.change, data.metric, locale),
        .selectedDay = std::nullopt};
}

TrendChartLayout trendChartLayout(const TrendChartData& data, std::optional<Date> selectedDay, const QRectF& area,
    const Calendar& calendar, const LocaleFormat& locale)
{
    TrendChartLayout layout;
    const QFontMetricsF metrics(axisFont());
    layout.xDomain = trendXDomain(data.rangeStart, data.rangeEnd, calendar);
    layout.yUpperBound = trendYUpperBound(data.metric, data.maxAddedNeckLoadKg, data.maxMonitoredMinutes);
    layout.barWidth = trendBarWidth(area.width(), data.points.size());

    // Marks first: the leading label column is as wide as the widest of them.
    const double marks[] = {0.0, layout.yUpperBound / 2, layout.yUpperBound};
    qreal labelColumn = 0;
    for (const double value : marks) {
        const auto label = trendAxisValueText(value, data.metric, locale);
        labelColumn = std::max(labelColumn, label ? metrics.horizontalAdvance(*label) : 0.0);
        layout.yMarks.push_back({.value = value, .y = 0, .label = label, .labelRect = {}});
    }
    // With a line height of 14 and labels 20 wide, an area of 200 by 150 at the origin gives a
    // plot from x 26 to 200 and from y 7 to 132.
    const qreal lineHeight = metrics.height();
    const qreal left = area.left() + labelColumn + yLabelGap;
    // The top mark's label is centred on its line, so half of it stands above the plot.
    const qreal top = area.top() + lineHeight / 2;
    const qreal bottom = area.bottom() - lineHeight - xLabelGap;
    // In an area too small for the labels the plot shrinks to zero width or height instead of
    // turning inside out; trendDayAt then finds no day in a plot without width.
    layout.plot = QRectF(QPointF(std::min(left, area.right()), top),
        QPointF(std::max(area.right(), std::min(left, area.right())), std::max(bottom, top)));
    const QRectF& plot = layout.plot;

    // A second pass, because the marks' heights need the plot, whose left edge came from their
    // label widths.
    for (TrendChartLayout::YMark& mark : layout.yMarks) {
        mark.y = valuePosition(mark.value, layout.yUpperBound, plot);
        if (mark.label) {
            mark.labelRect = QRectF(area.left(), mark.y - lineHeight / 2, labelColumn, lineHeight);
        }
    }
    if (data.average && std::isfinite(*data.average)) {
        layout.averageY = valuePosition(*data.average, layout.yUpperBound, plot);
    }

    // Each day's column runs to the next day's start, the last one to the domain's end.
    const qsizetype count = data.points.size();
    // One entry per point, days without data included; the bars and the x labels below look up
    // their column by the same index.
    layout.days.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const Date day = data.points.at(i).day;
        const Date next = i + 1 < count ? data.points.at(i + 1).day : layout.xDomain.end;
        layout.days.push_back({.day = day,
            .left = domainPosition(day, layout.xDomain, plot),
            .right = domainPosition(next, layout.xDomain, plot)});
    }

    for (qsizetype i = 0; i < count; ++i) {
        const DailyTrendPoint& point = data.points.at(i);
        if (!point.hasData) {
            continue;
        }
        const TrendChartLayout::DaySpan& span = layout.days.at(static_cast<std::size_t>(i));
        const qreal centre = (span.left + span.right) / 2;
        const qreal valueY = valuePosition(trendPlottedValue(point, data.metric), layout.yUpperBound, plot);
        // The bar stands on the plot's bottom edge. A value of 0 gives a rectangle of no height,
        // which stays in the list.
        layout.bars.push_back({.day = point.day,
            .rect = QRectF(centre - layout.barWidth / 2, valueY, layout.barWidth, plot.bottom() - valueY),
            .color = trendBarColor(data.metric, point.score),
            .opacity = trendBarOpacity(point.day, selectedDay)});
    }

    const qint64 stride = trendXLabelStride(count, area.width());
    for (qsizetype i = 0; i < count; i += stride) {
        const TrendChartLayout::DaySpan& span = layout.days.at(static_cast<std::size_t>(i));
        QString text = locale.date(span.day, u"MMMd", calendar.timeZone());
        const qreal width = metrics.horizontalAdvance(text);
        // Centred on the day, moved inside the plot at either end.
        const qreal centred = (span.left + span.right - width) / 2;
        // A label 40 wide on a column from 26 to 50 would start at 18 and is moved to a plot edge
        // at 26. The left edge is applied last, so it wins when the label is wider than the plot.
        const qreal x = std::max(plot.left(), std::min(centred, plot.right() - width));
        layout.xLabels.push_back({.day = span.day,
            .text = std::move(text),
            .rect = QRectF(x, plot.bottom() + xLabelGap, width, lineHeight)});
    }
    return layout;
}

std::optional<Date> trendDayAt(const TrendChartLayout& layout, qreal x, const Calendar& calendar)
{
    const QRectF& plot = layout.plot;
    // The negated comparisons turn away a NaN position as well.
    if (!(x >= plot.left() && x <= plot.right()) || !(plot.width() > 0)) {
        return std::nullopt;
    }
    const double span = layout.xDomain.end.secondsSince(layout.xDomain.start);
    // The right edge itself would be the start of the day after the range; a millisecond less
    // keeps it in the last day. In a plot 700 wide over 7 days of 24 hours, 350 pixels in is 3.5
    // days and gives the fourth day.
    const double seconds = std::min((x - plot.left()) / plot.width() * span, span - 1e-3);
    return calendar.startOfDay(layout.xDomain.start.addingSeconds(std::max(seconds, 0.0)));
}

} // namespace stelvane
