/*
 * Lays out and paints a chart of smoothed lines with a heading, axes and grid.
 * postureSeriesChartLayout stacks the texts and the chart block for a width, and
 * postureSeriesGeometry turns the content and the block's size into scales, marks and paths. The
 * widget keeps one result of both, for one width, in mutable members that layoutFor fills and
 * setContent invalidates. Painting must go through layoutFor before it reads m_geometry; texts are
 * then drawn directly, while the plot goes through m_plotLayer, which setContent clears on a
 * change.
 */
#include "app/ui_kit/PostureSeriesChart.h"

#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/SmoothPath.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace stelvane {

namespace {

constexpr qreal stackSpacing = 6;
constexpr qreal xTickLabelGap = 4; // between the plot and the x tick labels
constexpr qreal yTickLabelGap = 6; // between the plot and the y tick labels
constexpr qreal axisNameGap = 4;
constexpr qreal labelGap = 4; // the least room between two tick labels
constexpr qreal yTickSpacing = 28; // about one y tick per this many points of plot height
constexpr qreal xTickSpacing = 90; // about one automatic x tick per this many points of width
constexpr qreal lineWidth = 2;
constexpr qreal gridWidth = 1;
constexpr qreal areaTopOpacity = 0.35;
constexpr qreal areaBottomOpacity = 0.02;
constexpr qreal ruleDash = 4; // on and off, in line widths of 1
// Points far outside a fixed x range are drawn where they would be, but no further than this
// from the plot, so the spline's arithmetic stays well inside the double range.
constexpr qreal farOutside = 100'000;
constexpr qreal naturalWidth = 400;
constexpr qreal smallestWidth = 120;
constexpr qreal unwrappedWidth = 1'000'000;

qreal finiteOrZero(qreal value)
{
    // NaN and both infinities become 0 along with negative lengths, so later size arithmetic
    // starts from a finite number.
    return std::isfinite(value) ? std::max<qreal>(value, 0) : 0;
}

// A length of 100 at a spacing of 28 gives 3. Even a length of 0 asks for 2, and `most` must be at
// least 2 for the clamp to be valid.
int targetTicks(qreal length, qreal spacing, qreal most)
{
    // The length is finite and not negative: the clamp is the range check.
    return static_cast<int>(std::clamp(std::floor(length / spacing), 2.0, most));
}

// When this is false the x axis scales itself to the points, and the content's own ticks are
// ignored along with its domain.
bool appliesFixedDomain(const PostureSeriesChartContent& content)
{
    if (!content.xDomain || content.xAxisTicks.empty()) {
        return false;
    }
    const ChartRange& domain = *content.xDomain;
    return std::isfinite(domain.lower) && std::isfinite(domain.upper) && domain.lower < domain.upper;
}

QPointF keptNear(const QRectF& plot, QPointF point)
{
    // Each coordinate is limited by itself: for a plot from 0 to 300, an x of 5,000,000 becomes
    // 100,300 and y stays as it was.
    return QPointF(std::clamp(point.x(), plot.left() - farOutside, plot.right() + farOutside),
        std::clamp(point.y(), plot.top() - farOutside, plot.bottom() + farOutside));
}

// The segments of a flattened curve, without those of no length. Qt flattens to about half a
// unit of the space it works in; flattening at four times the size keeps it within an eighth
// of a point, finer than a device pixel at 2x.
std::vector<QLineF> flattenedSegments(const QPainterPath& curve)
{
    constexpr qreal fineness = 4;
    std::vector<QLineF> segments;
    // Brings the enlarged polygons back to the curve's own coordinates: a vertex flattened at x =
    // 400 returns to 100.
    const QTransform back = QTransform::fromScale(1 / fineness, 1 / fineness);
    for (const QPolygonF& polygon : curve.toSubpathPolygons(QTransform::fromScale(fineness, fineness))) {
        const QPolygonF points = back.map(polygon);
        // Pairs are taken within one polygon, so separate subpaths are not joined. A curve that
        // stays on one point yields no segment, which paintPlot takes as the sign to draw a dot.
        for (qsizetype i = 1; i < points.size(); ++i) {
            if (points[i] != points[i - 1]) {
                segments.emplace_back(points[i - 1], points[i]);
            }
        }
    }
    return segments;
}

} // namespace

QFont postureSeriesTitleFont()
{
    return TypeRamp::font(TextStyle::subheadline, FontWeight::semibold);
}

QFont postureSeriesCaptionFont()
{
    return TypeRamp::font(TextStyle::caption);
}

QFont postureSeriesTickFont()
{
    // The geometry measures tick labels with this font and paint draws them with it; separate
    // fonts would make labels collide or miss their rectangles.
    return TypeRamp::font(TextStyle::caption2);
}

QFont postureSeriesAxisLabelFont()
{
    return TypeRamp::font(TextStyle::caption);
}

QString postureSeriesTickLabel(const std::vector<PostureSeriesAxisTick>& ticks, double value)
{
    // Exact comparison is enough here because postureSeriesGeometry copies its fixed ticks
    // unchanged from the same list.
    const auto tick = std::ranges::find_if(ticks, [value](const PostureSeriesAxisTick& t) { return t.value == value; });
    return tick == ticks.end() ? QString() : tick->label;
}

// The order of the steps follows what each needs. The plot's height decides the y ticks, the
// widest y label decides the plot's right edge, and only then is the width known that the x ticks
// depend on.
PostureSeriesGeometry postureSeriesGeometry(const PostureSeriesChartContent& content, QSizeF chartSize)
{
    const qreal width = finiteOrZero(chartSize.width());
    const qreal height = finiteOrZero(chartSize.height());
    const QFontMetricsF tickMetrics(postureSeriesTickFont());
    const QFontMetricsF nameMetrics(postureSeriesAxisLabelFont());
    const qreal tickHeight = tickMetrics.height();
    const qreal xNameHeight = content.xAxisLabel.isEmpty() ? 0 : nameMetrics.height();
    // The y name is drawn turned by 90 degrees, so its text height is the width it takes up.
    const qreal yNameWidth = content.yAxisLabel.isEmpty() ? 0 : nameMetrics.height();

    // The top y label is centred on the plot's top edge: half of it lies above.
    const qreal top = std::ceil(tickHeight / 2);
    // For example, tick text 14 high and a name 16 high need 4 + 14 + 4 + 16 = 38 below. With 7
    // above, a chart of 130 leaves a plot of 85, which asks for 3 y ticks.
    const qreal bottom = xTickLabelGap + tickHeight + (xNameHeight > 0 ? axisNameGap + xNameHeight : 0);
    const qreal plotHeight = std::max<qreal>(height - top - bottom, 0);

    std::vector<const PostureSeriesPoint*> finitePoints;
    finitePoints.reserve(content.points.size());
    // Starting both ends at 0 keeps the baseline in the range: readings from 5 to 20 are scaled
    // from 0 to 20.
    double yLow = 0;
    double yHigh = 0;
    for (const PostureSeriesPoint& point : content.points) {
        // A point with a NaN or infinite coordinate is dropped, and the line runs straight on from
        // the point before it to the one after.
        if (std::isfinite(point.x) && std::isfinite(point.y)) {
            finitePoints.push_back(&point);
            yLow = std::min(yLow, point.y);
            yHigh = std::max(yHigh, point.y);
        }
    }

    PostureSeriesGeometry geometry;
    geometry.y = niceChartScale(yLow, yHigh, targetTicks(plotHeight, yTickSpacing, 8));
    std::vector<QString> yTexts;
    qreal yLabelWidth = 0;
    for (const double tick : geometry.y.ticks) {
        yTexts.push_back(chartTickText(tick, geometry.y.decimals));
        yLabelWidth = std::max(yLabelWidth, tickMetrics.horizontalAdvance(yTexts.back()));
    }
    const qreal plotLeft = yNameWidth > 0 ? yNameWidth + axisNameGap : 0;
    // In a chart too narrow for its labels the plot gets width 0 instead of a negative one.
    const qreal plotRight = std::max(plotLeft, width - yLabelWidth - yTickLabelGap);
    const QRectF plot(plotLeft, top, plotRight - plotLeft, plotHeight);
    geometry.plot = plot;

    const bool fixed = appliesFixedDomain(content);
    if (fixed) {
        geometry.x.domain = *content.xDomain;
        for (const PostureSeriesAxisTick& tick : content.xAxisTicks) {
            // Ticks on either end of the domain are kept. NaN fails both comparisons and is
            // dropped, which the sort below needs for a valid order.
            if (tick.value >= geometry.x.domain.lower && tick.value <= geometry.x.domain.upper) {
                geometry.x.ticks.push_back(tick.value);
            }
        }
        // Sorting comes first because unique removes only neighbouring duplicates, and because the
        // label pass below works from left to right.
        std::ranges::sort(geometry.x.ticks);
        const auto [first, last] = std::ranges::unique(geometry.x.ticks);
        geometry.x.ticks.erase(first, last);
    } else {
        // With no finite point the axis still gets a range, 0 to 1, so that the grid can be drawn.
        double xLow = 0;
        double xHigh = 1;
        if (!finitePoints.empty()) {
            const auto [lowest, highest] = std::ranges::minmax_element(
                finitePoints, {}, [](const PostureSeriesPoint* point) { return point->x; });
            xLow = (*lowest)->x;
            xHigh = (*highest)->x;
        }
        geometry.x = niceChartScale(xLow, xHigh, targetTicks(plot.width(), xTickSpacing, 10));
    }

    // Minus infinity lets the first label that has text through, whatever its position.
    qreal shownRight = -std::numeric_limits<qreal>::infinity();
    for (const double value : geometry.x.ticks) {
        ChartAxisMark mark;
        mark.value = value;
        mark.position = plot.left() + geometry.x.position(value, plot.width());
        mark.label
            = fixed ? postureSeriesTickLabel(content.xAxisTicks, value) : chartTickText(value, geometry.x.decimals);
        const qreal labelWidth = tickMetrics.horizontalAdvance(mark.label);
        // Labels are centred on their grid line but kept inside the chart: one 30 wide at x = 5
        // would start at -10 and is moved to 0. The inner max keeps the clamp's bounds in order
        // when a label is wider than the chart.
        const qreal left = std::clamp(mark.position - labelWidth / 2, 0.0, std::max<qreal>(width - labelWidth, 0));
        // If the last shown label ends at 50, the next must start at 54 or later. A skipped label
        // does not move shownRight, so it takes no room from those after it.
        if (!mark.label.isEmpty() && left >= shownRight + labelGap) {
            mark.labelRect = QRectF(left, plot.bottom() + xTickLabelGap, labelWidth, tickHeight);
            shownRight = mark.labelRect.right();
        }
        geometry.xMarks.push_back(mark);
    }

    qreal shownTop = std::numeric_limits<qreal>::infinity();
    for (std::size_t i = 0; i < geometry.y.ticks.size(); ++i) {
        ChartAxisMark mark;
        mark.value = geometry.y.ticks[i];
        // Painter coordinates grow downwards, so the scaled value is taken off the bottom edge.
        mark.position = plot.bottom() - geometry.y.position(mark.value, plot.height());
        mark.label = yTexts[i];
        const qreal labelTop = mark.position - tickHeight / 2;
        // The pass works upwards from the lowest tick, so a label fits when its bottom is no lower
        // than the top of the last one shown. Unlike on the x axis, labels may touch.
        if (labelTop + tickHeight <= shownTop) {
            mark.labelRect
                = QRectF(plot.right() + yTickLabelGap, labelTop, tickMetrics.horizontalAdvance(mark.label), tickHeight);
            shownTop = labelTop;
        }
        geometry.yMarks.push_back(mark);
    }

    // The domain always holds 0, so the baseline lies inside the plot.
    const qreal zeroY = plot.bottom() - geometry.y.position(0, plot.height());
    if (content.showsNeutralRule) {
        geometry.neutralRuleY = zeroY;
    }

    // Holds indexes, not pointers, because geometry.series may move its shapes as it grows.
    QHash<QString, std::size_t> seriesOfKey;
    for (const PostureSeriesPoint* point : finitePoints) {
        auto found = seriesOfKey.constFind(point->seriesKey);
        if (found == seriesOfKey.cend()) {
            // The size is read before the push, so it is the index the new shape is about to get.
            // The point is added right after, so no shape is left without points.
            found = seriesOfKey.insert(point->seriesKey, geometry.series.size());
            geometry.series.push_back(PostureSeriesShape{.key = point->seriesKey});
        }
        const QPointF position(plot.left() + geometry.x.position(point->x, plot.width()),
            plot.bottom() - geometry.y.position(point->y, plot.height()));
        geometry.series[*found].points.push_back(keptNear(plot, position));
    }
    for (PostureSeriesShape& shape : geometry.series) {
        shape.line = catmullRomPath(shape.points);
        shape.lineSegments = flattenedSegments(shape.line);
        // The area follows the line, drops to the baseline under the last point, runs back to
        // below the first and closes. A single point encloses nothing and keeps an empty path.
        if (shape.points.size() > 1) {
            shape.area = shape.line;
            shape.area.lineTo(shape.points.back().x(), zeroY);
            shape.area.lineTo(shape.points.front().x(), zeroY);
            shape.area.closeSubpath();
        }
    }

    // Without a name the height is 0, the rectangle counts as empty and paint skips it; the y
    // name's rectangle works the same way through its width.
    geometry.xAxisLabelRect = QRectF(plot.left(), height - xNameHeight, plot.width(), xNameHeight);
    geometry.yAxisLabelRect = QRectF(0, plot.top(), yNameWidth, plot.height());
    return geometry;
}

PostureSeriesChartLayout postureSeriesChartLayout(const PostureSeriesChartContent& content, qreal width)
{
    // Inside this function the name hides the stroke width constant above: here it is the width
    // the texts may fill.
    const qreal lineWidth = finiteOrZero(width);
    PostureSeriesChartLayout layout;
    layout.title = WrappedText(content.title, postureSeriesTitleFont(), lineWidth);
    layout.titleRect = QRectF(QPointF(0, 0), QSizeF(lineWidth, layout.title.size().height()));
    qreal top = layout.titleRect.bottom() + stackSpacing;
    // An empty caption takes its gap with it. With a title 20 high and a caption 14 high the chart
    // starts at 46, without the caption at 26.
    if (!content.caption.isEmpty()) {
        layout.caption = WrappedText(content.caption, postureSeriesCaptionFont(), lineWidth);
        layout.captionRect = QRectF(0, top, lineWidth, layout.caption.size().height());
        top = layout.captionRect.bottom() + stackSpacing;
    }
    layout.chartRect = QRectF(0, top, lineWidth, finiteOrZero(content.height));
    layout.height = layout.chartRect.bottom();
    return layout;
}

AccessibleText postureSeriesAccessibleText(const PostureSeriesChartContent& content)
{
    if (content.accessibilitySummary) {
        return {.name = *content.accessibilitySummary};
    }
    QStringList description;
    for (const QString& part : {content.caption, content.accessibilityDescription}) {
        // Skipping empty parts keeps a stray space out of the joined text.
        if (!part.isEmpty()) {
            description.append(part);
        }
    }
    return {.name = content.title, .hint = description.join(QLatin1Char(' '))};
}

PostureSeriesChart::PostureSeriesChart(PostureSeriesChartContent content, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Layouts consult heightForWidth only when the size policy says so; overriding
    // hasHeightForWidth alone does not set this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
    Accessibility::describe(*this, postureSeriesAccessibleText(m_content), QAccessible::Chart);
}

PostureSeriesChart::~PostureSeriesChart() = default;

void PostureSeriesChart::setContent(PostureSeriesChartContent content)
{
    // NaN never equals itself, so content holding a NaN reading does not stop here and is rebuilt
    // each time it is set.
    if (content == m_content) {
        return;
    }
    // The tint is resolved when painting and the spoken texts are only read aloud: none moves a
    // path, so none rebuilds them.
    PostureSeriesChartContent sameLook = content;
    // Giving the copy the old values of these fields makes the comparison below see only
    // differences that affect layout or paths.
    sameLook.tint = m_content.tint;
    sameLook.accessibilitySummary = m_content.accessibilitySummary;
    sameLook.accessibilityDescription = m_content.accessibilityDescription;
    const bool shapeChanged = !(sameLook == m_content);
    m_content = std::move(content);
    // The tint is painted into the layer, so the layer has to go even when the shapes stay.
    m_plotLayer.clear();
    if (shapeChanged) {
        // Marks the stored layout and geometry as stale; layoutFor rebuilds them at the next
        // request.
        m_cachedWidth.reset();
        updateGeometry();
    }
    Accessibility::describe(*this, postureSeriesAccessibleText(m_content), QAccessible::Chart);
    update();
}

const PostureSeriesChartLayout& PostureSeriesChart::layoutFor(qreal width) const
{
    // An empty optional differs from any width, so the first call builds. Only one width is kept:
    // a call with another width overwrites what earlier returned references point to.
    if (m_cachedWidth != width) {
        m_layout = postureSeriesChartLayout(m_content, width);
        // The geometry needs the chart block's size, so the layout has to be made first.
        m_geometry = postureSeriesGeometry(m_content, m_layout.chartRect.size());
        ++m_geometryBuilds;
        m_cachedWidth = width;
    }
    return m_layout;
}

const PostureSeriesGeometry& PostureSeriesChart::geometryFor(qreal width) const
{
    // Called for its effect: it brings m_geometry up to date for this width.
    layoutFor(width);
    return m_geometry;
}

int PostureSeriesChart::heightForWidth(int width) const
{
    // Asking for other widths measures the texts only; the drawn width keeps its cache.
    if (m_cachedWidth == width) {
        return coveringPixels(m_layout.height);
    }
    return coveringPixels(postureSeriesChartLayout(m_content, width).height);
}

QSize PostureSeriesChart::sizeHint() const
{
    return QSize(coveringPixels(naturalWidth), heightForWidth(coveringPixels(naturalWidth)));
}

QSize PostureSeriesChart::minimumSizeHint() const
{
    // The least height is that of texts that need not wrap; layouts that know the width ask
    // heightForWidth. A taller minimum would stretch every card the chart sits in.
    return QSize(
        coveringPixels(smallestWidth), coveringPixels(postureSeriesChartLayout(m_content, unwrappedWidth).height));
}

void PostureSeriesChart::paint(QPainter* painter, const QRect& rect) const
{
    // This must come before m_geometry is used, here and in paintPlot, as it may rebuild it. Only
    // the rect's width counts; the height follows from the content.
    const PostureSeriesChartLayout& layout = layoutFor(rect.width());
    const PostureSeriesGeometry& geometry = m_geometry;
    const QPalette& colours = palette();
    const QColor secondary = Color::secondaryLabel.resolved(colours);

    painter->save();
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setPen(Color::primaryLabel.resolved(colours));
    layout.title.draw(*painter, layout.titleRect.topLeft());
    painter->setPen(secondary);
    layout.caption.draw(*painter, layout.captionRect.topLeft());

    // From here on the origin is the chart block's corner, the space in which the geometry was
    // computed.
    painter->translate(layout.chartRect.topLeft());
    // The texts lie outside the plot's layer, so they are drawn in place.
    painter->setFont(postureSeriesTickFont());
    // Iterating over pointers avoids copying the two vectors.
    for (const auto* marks : {&geometry.xMarks, &geometry.yMarks}) {
        for (const ChartAxisMark& mark : *marks) {
            if (!mark.labelRect.isEmpty()) {
                painter->drawText(mark.labelRect, Qt::AlignCenter | Qt::TextSingleLine, mark.label);
            }
        }
    }
    const QFont nameFont = postureSeriesAxisLabelFont();
    const QFontMetricsF nameMetrics(nameFont);
    painter->setFont(nameFont);
    if (!geometry.xAxisLabelRect.isEmpty()) {
        painter->drawText(geometry.xAxisLabelRect, Qt::AlignCenter | Qt::TextSingleLine,
            nameMetrics.elidedText(m_content.xAxisLabel, Qt::ElideRight, geometry.xAxisLabelRect.width()));
    }
    if (!geometry.yAxisLabelRect.isEmpty()) {
        const QRectF name = geometry.yAxisLabelRect;
        painter->save();
        painter->translate(name.center());
        painter->rotate(-90);
        // After the turn, text runs up the screen, so width and height swap: a strip 16 wide and
        // 85 high becomes 85 by 16, centred on the moved origin.
        const QRectF turned(-name.height() / 2, -name.width() / 2, name.height(), name.width());
        painter->drawText(turned, Qt::AlignCenter | Qt::TextSingleLine,
            nameMetrics.elidedText(m_content.yAxisLabel, Qt::ElideRight, turned.width()));
        painter->restore();
    }

    // Lines may reach half their width past the plot's edges, never further.
    const qreal overhang = lineWidth / 2;
    const QRectF clip = geometry.plot.adjusted(-overhang, -overhang, overhang, overhang);
    // Colours are resolved while the layer is drawn, so the palette's key goes along to have a
    // changed palette draw it again.
    m_plotLayer.paint(
        *painter, clip, colours.cacheKey(), [&](QImage&, QPainter& layerPainter) { paintPlot(layerPainter, clip); });
    painter->restore();
}

void PostureSeriesChart::paintPlot(QPainter& painter, const QRectF& clip) const
{
    const PostureSeriesGeometry& geometry = m_geometry;
    const QRectF& plot = geometry.plot;
    const QPalette& colours = palette();
    const QColor tint = m_content.tint.resolved(colours);

    // Grid lines sit on pixel centres so a 1-point line stays crisp.
    painter.setPen(QPen(Color::separator.resolved(colours), gridWidth));
    for (const ChartAxisMark& mark : geometry.yMarks) {
        // A line at 41.7 moves to 41.5 and, being 1 wide, covers 41 to 42 exactly instead of
        // blurring over two rows.
        const qreal y = std::floor(mark.position) + 0.5;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    for (const ChartAxisMark& mark : geometry.xMarks) {
        const qreal x = std::floor(mark.position) + 0.5;
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }

    if (geometry.neutralRuleY) {
        QPen rule(Color::secondaryLabel.resolved(colours), 1);
        // Dash lengths count in pen widths, so they equal points only while the rule's pen is 1
        // wide.
        rule.setDashPattern({ruleDash, ruleDash});
        painter.setPen(rule);
        const qreal y = std::floor(*geometry.neutralRuleY) + 0.5;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    // Grid and rule end at the plot's edges by themselves. The curves need the clip, since a fixed
    // domain can leave points far outside.
    painter.setClipRect(clip, Qt::IntersectClip);
    // The gradient spans the plot, not each area, so equal heights have equal shades in all
    // series.
    QLinearGradient fill(0, plot.top(), 0, plot.bottom());
    fill.setColorAt(0, Color::withOpacity(tint, areaTopOpacity));
    fill.setColorAt(1, Color::withOpacity(tint, areaBottomOpacity));
    // Square-ended segments take the raster engine's direct line path; stroking the curve, or
    // filling its stroke outline, costs several times as much (see the architecture notes).
    const QPen line(tint, lineWidth, Qt::SolidLine, Qt::SquareCap);
    const qreal dot = lineWidth / 2;
    for (const PostureSeriesShape& shape : geometry.series) {
        painter.fillPath(shape.area, fill);
        // The dot has the line's width as its diameter. front() is valid because the geometry
        // creates a shape together with its first point.
        if (shape.lineSegments.empty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawEllipse(shape.points.front(), dot, dot);
            continue;
        }
        painter.setPen(line);
        painter.drawLines(shape.lineSegments.data(), static_cast<int>(shape.lineSegments.size()));
    }
}

void PostureSeriesChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
