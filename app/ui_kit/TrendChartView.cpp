/*
 * Shows a trend as a widget: a summary row with a rolling value above a bar chart whose day
 * follows the pointer. refresh and setSelectedDate are the ways in; both store the new state
 * first, then pass the summary on to the rolling value and the accessible description and ask for
 * a repaint. Painting and pointer handling share one cached layout, keyed by area and selected
 * day, and the bars are kept in an image layer besides. refresh drops both caches, so new data has
 * to come through it.
 */
#include "app/ui_kit/TrendChartView.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/BarRaster.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/RollingText.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace stelvane {

namespace {

constexpr qreal captionSpacing = 2;
constexpr qreal badgeHorizontalPadding = 8;
constexpr qreal badgeVerticalPadding = 4;
constexpr qreal badgeSymbolSpacing = 4;
constexpr qreal barRadius = 4;
constexpr int barTopLightness = 118; // the gradient's top: the bar colour this much lighter

QFont valueFont()
{
    return TypeRamp::largeNumber();
}

QFont captionFont()
{
    return TypeRamp::font(TextStyle::caption);
}

QFont badgeFont()
{
    return TypeRamp::font(TextStyle::caption, FontWeight::semibold);
}

qreal badgeSymbolSize()
{
    return TypeRamp::designSize(TextStyle::caption);
}

qreal barCornerRadius(const QRectF& bar)
{
    // Limited to half of each side, so a bar 3 wide gets 1.5 and one 2 high gets 1. paintBar and
    // paintBarLayer both use it, which keeps a bar's shape the same in either path.
    return std::min({barRadius, bar.width() / 2, bar.height() / 2});
}

qreal summaryHeight()
{
    // Depends on the fonts alone, not on the text or the badge, so the chart below does not move
    // when the selection changes.
    return QFontMetricsF(valueFont()).height() + captionSpacing + QFontMetricsF(captionFont()).height();
}

// The bar colour a little lighter at the top, the colour itself at the foot, over each bar.
QBrush barBrush(const QColor& color)
{
    QLinearGradient gradient(0, 0, 0, 1);
    // In object mode the line from 0 to 1 is stretched over the shape being filled, so the brush
    // needs no knowledge of the bar's position or height.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, color.lighter(barTopLightness));
    gradient.setColorAt(1, color);
    return QBrush(gradient);
}

} // namespace

// Positions are relative to the row's top left corner; paintSummary adds the origin.
TrendSummaryLayout trendSummaryLayout(const TrendSummary& summary, qreal width)
{
    const QFontMetricsF value(valueFont());
    const QFontMetricsF caption(captionFont());
    TrendSummaryLayout layout;
    layout.valueBaseline = QPointF(0, value.ascent());
    layout.captionBaseline = QPointF(0, value.height() + captionSpacing + caption.ascent());
    layout.height = summaryHeight();
    if (summary.badge) {
        const QFontMetricsF badge(badgeFont());
        const qreal contentWidth
            = badgeSymbolSize() + badgeSymbolSpacing + badge.horizontalAdvance(summary.badge->text);
        // A 10 wide symbol and a 30 wide text make 10 + 4 + 30 = 44 of content and a capsule of
        // 60, which starts at 240 in a row 300 wide.
        const qreal capsuleWidth = contentWidth + 2 * badgeHorizontalPadding;
        const qreal capsuleHeight = badge.height() + 2 * badgeVerticalPadding;
        // On the value's first baseline.
        const qreal top = layout.valueBaseline.y() - badge.ascent() - badgeVerticalPadding;
        layout.badge = QRectF(width - capsuleWidth, top, capsuleWidth, capsuleHeight);
    }
    return layout;
}

TrendChartView::TrendChartView(const KitEnvironment& kit, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_calendar(QTimeZone::utc(), Qt::Monday, QLocale::c())
    , m_locale(QLocale::c())
    , m_value(new RollingText(kit.reduceMotion(), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, move events arrive only while a button is held, and pointing at a bar
    // would select nothing.
    setMouseTracking(true);
    // A roll repaints the summary row only.
    connect(
        m_value, &RollingText::frameChanged, this, [this] { update(0, 0, width(), coveringPixels(summaryHeight())); });
    // The first data's value shows at once.
    describe();
}

TrendChartView::~TrendChartView() = default;

void TrendChartView::refresh(TrendChartData data, Calendar calendar, LocaleFormat locale)
{
    m_data = std::move(data);
    m_calendar = std::move(calendar);
    // The same locale keeps the formatter it has: its date patterns are built on first use
    // and are the slowest part of a new layout.
    if (m_locale.locale() != locale.locale()) {
        m_locale = std::move(locale);
    }
    // An empty key equals no area, so the next layoutIn rebuilds even at an unchanged size.
    m_layoutArea.reset();
    // The layer's own key covers area and palette, not the data, so it has to be cleared by hand.
    // The selected date is kept and looked up again in the new points.
    m_barLayer.clear();
    summaryChanged();
    update();
}

void TrendChartView::setSelectedDate(std::optional<Date> date)
{
    // trendDayAt returns the start of a day, so pointer moves within one column end here without a
    // repaint or a signal.
    if (m_selectedDate == date) {
        return;
    }
    m_selectedDate = date;
    summaryChanged();
    update();
    // Sent last, so that a listener reading the view already sees the new selection.
    Q_EMIT selectedDateChanged(date);
}

TrendSummary TrendChartView::summary() const
{
    return trendSummary(m_data, m_selectedDate, m_calendar, m_locale);
}

QRectF TrendChartView::chartAreaIn(const QRectF& rect) const
{
    const qreal top = rect.top() + summaryHeight() + summarySpacing;
    // A rectangle shorter than the summary row yields a chart of no height rather than a negative
    // one.
    return QRectF(rect.left(), top, rect.width(), std::max(rect.bottom() - top, 0.0));
}

QRectF TrendChartView::chartArea() const
{
    return chartAreaIn(rect());
}

const TrendChartLayout& TrendChartView::layoutIn(const QRectF& area) const
{
    // The key is the day of the selected point, not the raw date, so pointing at a day without
    // data gives the same layout as no selection.
    const std::optional<Date> selectedDay = summary().selectedDay;
    if (m_layoutArea != area || m_layoutSelection != selectedDay) {
        m_layout = trendChartLayout(m_data, selectedDay, area, m_calendar, m_locale);
        m_layoutArea = area;
        m_layoutSelection = selectedDay;
    }
    // The reference is to the cache itself: a later call with another area or selection overwrites
    // what it refers to.
    return m_layout;
}

const TrendChartLayout& TrendChartView::chartLayout() const
{
    return layoutIn(chartArea());
}

QSize TrendChartView::sizeHint() const
{
    return QSize(480, coveringPixels(summaryHeight() + summarySpacing + minimumChartHeight));
}

QSize TrendChartView::minimumSizeHint() const
{
    return QSize(200, coveringPixels(summaryHeight() + summarySpacing + minimumChartHeight));
}

void TrendChartView::paint(QPainter* painter, const QRect& rect) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The parts are placed from the given rectangle, not the widget's own, so the chart can be
    // painted elsewhere and at another size.
    paintSummary(*painter, rect, summary());
    paintChart(*painter, chartAreaIn(rect));
    painter->restore();
}

void TrendChartView::paintSummary(QPainter& painter, const QRectF& rect, const TrendSummary& summary) const
{
    const TrendSummaryLayout layout = trendSummaryLayout(summary, rect.width());
    const QPointF origin = rect.topLeft();
    painter.setPen(Color::primaryLabel.resolved(palette()));
    // Drawn from the text m_value was last given, not from summary.valueText; a new value
    // therefore has to pass through summaryChanged to appear.
    m_value->paint(painter, origin + layout.valueBaseline, valueFont());
    painter.setFont(captionFont());
    painter.setPen(Color::secondaryLabel.resolved(palette()));
    painter.drawText(origin + layout.captionBaseline, summary.caption);
    if (!summary.badge || !layout.badge) {
        return;
    }
    const QRectF capsule = layout.badge->translated(origin);
    const qreal radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::withOpacity(Color::primaryLabel.resolved(palette()), 0.06));
    painter.drawRoundedRect(capsule, radius, radius);
    const QColor ink = Color::secondaryLabel.resolved(palette());
    const QRectF content = capsule.adjusted(
        badgeHorizontalPadding, badgeVerticalPadding, -badgeHorizontalPadding, -badgeVerticalPadding);
    const qreal symbol = badgeSymbolSize();
    m_kit.symbols().paint(
        painter, QRectF(content.left(), content.center().y() - symbol / 2, symbol, symbol), summary.badge->symbol, ink);
    painter.setFont(badgeFont());
    painter.setPen(ink);
    // The badge text shares the value's baseline, which trendSummaryLayout used to place the
    // capsule.
    painter.drawText(QPointF(content.left() + symbol + badgeSymbolSpacing, origin.y() + layout.valueBaseline.y()),
        summary.badge->text);
}

void TrendChartView::paintChart(QPainter& painter, const QRectF& area) const
{
    const TrendChartLayout& layout = layoutIn(area);
    const QRectF& plot = layout.plot;
    const QColor secondary = Color::secondaryLabel.resolved(palette());

    // Has to stay the font of axisFont in the layout code, which measured the label rectangles
    // with it.
    painter.setFont(TypeRamp::font(TextStyle::caption2));
    const QPen grid(Color::quaternaryLabel.resolved(palette()), 1);
    for (const TrendChartLayout::YMark& mark : layout.yMarks) {
        // On pixel centres, so a 1-point line stays sharp.
        const qreal y = std::floor(mark.y) + 0.5;
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (mark.label) {
            painter.setPen(secondary);
            painter.drawText(mark.labelRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, *mark.label);
        }
    }
    painter.setPen(secondary);
    for (const TrendChartLayout::XLabel& label : layout.xLabels) {
        painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.text);
    }

    if (layout.averageY) {
        QPen rule(secondary, 1, Qt::CustomDashLine, Qt::FlatCap);
        // Dash lengths count in pen widths, so at width 1 this is 4 drawn and 4 left out.
        rule.setDashPattern({4, 4});
        painter.setPen(rule);
        const qreal y = std::floor(*layout.averageY) + 0.5;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    // The bars come from their layer: at full opacity, or dimmed under the selected day's bar.
    const bool dimmed = std::ranges::any_of(layout.bars, [](const auto& bar) { return bar.opacity < 1; });
    // Equal to the dimmed value of trendBarOpacity and to be changed with it: bar.opacity is only
    // compared with 1 here, not used as the amount.
    painter.setOpacity(dimmed ? 0.35 : 1.0);
    paintBarLayer(painter, layout, area);
    painter.setOpacity(1);
    if (dimmed) {
        // The selected bar is drawn again over its faint copy in the layer, so moving the
        // selection repaints one bar and leaves the layer as it is.
        for (const TrendChartLayout::Bar& bar : layout.bars) {
            if (bar.opacity >= 1) {
                paintBar(painter, bar);
            }
        }
    }
}

void TrendChartView::paintBar(QPainter& painter, const TrendChartLayout::Bar& bar) const
{
    // A day with data but a value of 0 has a bar of no height.
    if (!(bar.rect.height() > 0)) {
        return;
    }
    const qreal radius = barCornerRadius(bar.rect);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barBrush(bar.color.resolved(palette())));
    painter.drawRoundedRect(bar.rect, radius, radius);
}

void TrendChartView::paintBarLayer(QPainter& painter, const TrendChartLayout& layout, const QRectF& area) const
{
    // The drawing leaves out bar.opacity on purpose: the layer is not keyed by the selection, so
    // anything that depends on it would go stale.
    m_barLayer.paint(painter, area, palette().cacheKey(), [&](QImage& image, QPainter& layerPainter) {
        // The bars go straight into the image's pixels, drawn as paintBar draws one; the
        // painter only gives where they lie.
        const QTransform toPixels = layerPainter.deviceTransform();
        // The horizontal scale serves for the radius in both directions; at 2 pixels per point a
        // radius of 4 becomes 8.
        const qreal scale = toPixels.m11();
        std::vector<RasterBar> bars;
        bars.reserve(layout.bars.size());
        for (const TrendChartLayout::Bar& bar : layout.bars) {
            const QColor color = bar.color.resolved(palette());
            bars.push_back({.rect = toPixels.mapRect(bar.rect),
                .radius = barCornerRadius(bar.rect) * scale,
                .top = color.lighter(barTopLightness).rgba(),
                .foot = color.rgba()});
        }
        fillRasterBars(image, bars);
    });
}

void TrendChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void TrendChartView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    const QRectF area = chartArea();
    // Only the height is tested here; trendDayAt turns away positions beside the plot, such as
    // over the y labels. The area includes the row of x labels, so pointing at a date selects too.
    if (position.y() < area.top() || position.y() > area.bottom()) {
        setSelectedDate(std::nullopt);
    } else {
        // The layout may still carry the previous selection, which affects the bars' opacity but
        // not the columns. The day found can be one without data; it is still stored and
        // signalled.
        setSelectedDate(trendDayAt(chartLayout(), position.x(), m_calendar));
    }
    QWidget::mouseMoveEvent(event);
}

void TrendChartView::leaveEvent(QEvent* event)
{
    // No move event follows once the pointer is outside, so the last day would stay selected.
    setSelectedDate(std::nullopt);
    QWidget::leaveEvent(event);
}

void TrendChartView::summaryChanged()
{
    // summary() reads the members, so data, calendar, locale and selection must be stored before
    // this runs.
    m_value->setText(summary().valueText);
    describe();
}

void TrendChartView::describe()
{
    // Reads, for example, "72%, average · 7 days, up 3%" when the range label is "7 days".
    const TrendSummary shown = summary();
    QString value = shown.valueText + QStringLiteral(", ") + shown.caption;
    if (shown.badge) {
        // The direction is read from the symbol name that trendChangeBadge writes; with any other
        // name the change is spoken as "down".
        value += (shown.badge->symbol == QStringLiteral("arrow.up.right") ? QStringLiteral(", up ")
                                                                          : QStringLiteral(", down "))
            + shown.badge->text;
    }
    Accessibility::describe(*this,
        {.name = toRaw(m_data.metric), .value = value, .hint = QStringLiteral("Point at a bar to read its day")},
        QAccessible::Chart);
}

} // namespace stelvane
