#pragma once

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/ChartScale.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/PaintLayer.h"
#include "shared/Color.h"

#include <QLineF>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace stelvane {

// One reading of a series: points with the same key form one line.
struct PostureSeriesPoint {
    QString seriesKey;
    double x = 0;
    double y = 0;

    friend bool operator==(const PostureSeriesPoint&, const PostureSeriesPoint&) = default;
};

// A custom x-axis mark: a grid line at `value` labelled `label`.
struct PostureSeriesAxisTick {
    double value = 0;
    QString label;

    friend bool operator==(const PostureSeriesAxisTick&, const PostureSeriesAxisTick&) = default;
};

// Everything a posture series chart shows. Texts are drawn verbatim.
struct PostureSeriesChartContent {
    QString title = {};
    QString caption = {};
    QString yAxisLabel = {};
    QString xAxisLabel = {};
    DynamicColor tint = Color::accentTeal; // every line and every area
    std::vector<PostureSeriesPoint> points = {}; // in drawing order
    bool showsNeutralRule = false; // the dashed line at y = 0
    // A fixed x range; it applies only together with ticks, and only when its ends are finite
    // and apart.
    std::optional<ChartRange> xDomain = std::nullopt;
    std::vector<PostureSeriesAxisTick> xAxisTicks = {};
    qreal height = 130; // of the chart: plot, axes and axis names
    // One text that stands for the whole chart; without it the chart is read by its title, with
    // the caption and then `accessibilityDescription` (what the data says) as its description.
    std::optional<QString> accessibilitySummary = std::nullopt;
    QString accessibilityDescription = {};

    friend bool operator==(const PostureSeriesChartContent&, const PostureSeriesChartContent&) = default;
};

// The label of the first tick whose value equals `value` exactly; empty when none does or the
// value is not a number.
QString postureSeriesTickLabel(const std::vector<PostureSeriesAxisTick>& ticks, double value);

// One mark of an axis: its value, where its grid line lies and its label. A label that would
// run into the one before it is left out (`labelRect` empty), the grid line stays.
struct ChartAxisMark {
    double value = 0;
    qreal position = 0; // x of a vertical grid line, y of a horizontal one
    QString label;
    QRectF labelRect;
};

// One series as drawn: the smoothed line and the area between it and y = 0.
struct PostureSeriesShape {
    QString key;
    std::vector<QPointF> points = {}; // the finite points in plot coordinates, in array order
    QPainterPath line = {};
    QPainterPath area = {};
    // The line as drawn: the curve flattened into segments (to within 1/8 point), each stroked
    // on its own with square ends so that neighbours overlap at the joins. Empty when the
    // series has no length (one point, or one point repeated), which is drawn as a dot.
    std::vector<QLineF> lineSegments = {};
};

// Where everything of the chart lies in a chart of a given size; a pure function of the
// points, the size and the options, built again only when one of them changes. No coordinate
// in it is ever NaN.
struct PostureSeriesGeometry {
    QRectF plot; // the data area
    ChartScale x;
    ChartScale y;
    std::vector<ChartAxisMark> xMarks;
    std::vector<ChartAxisMark> yMarks; // labels on the trailing side
    std::optional<qreal> neutralRuleY;
    std::vector<PostureSeriesShape> series; // in the order their keys first appear
    QRectF xAxisLabelRect; // under the tick labels, centred on the plot
    QRectF yAxisLabelRect; // on the leading side, turned to read upwards, centred on the plot
};

PostureSeriesGeometry postureSeriesGeometry(const PostureSeriesChartContent& content, QSizeF chartSize);

// The heading above the chart: the title, the caption (left out when empty) and the chart
// block, 6 apart, for a width.
struct PostureSeriesChartLayout {
    WrappedText title;
    WrappedText caption;
    QRectF titleRect;
    QRectF captionRect;
    QRectF chartRect;
    qreal height = 0;
};

PostureSeriesChartLayout postureSeriesChartLayout(const PostureSeriesChartContent& content, qreal width);

// The chart's one accessibility element: the summary alone when there is one, else the title
// with the caption and the data's description as its description.
AccessibleText postureSeriesAccessibleText(const PostureSeriesChartContent& content);

// Fonts of the chart's texts.
QFont postureSeriesTitleFont(); // subheadline, semibold
QFont postureSeriesCaptionFont(); // caption
QFont postureSeriesTickFont(); // caption-2
QFont postureSeriesAxisLabelFont(); // caption

// One or more series as smoothed lines over soft gradient areas, all in one tint, with the
// title and caption above, axis names and grid, and an optional dashed rule at y = 0. It takes
// all the width it is given; its height follows from the width (the texts wrap) and the
// chart's height. The layout and the paths are kept until the content or the width changes.
class PostureSeriesChart : public QWidget {
    Q_OBJECT
public:
    explicit PostureSeriesChart(PostureSeriesChartContent content, QWidget* parent = nullptr);
    ~PostureSeriesChart() override;

    const PostureSeriesChartContent& content() const { return m_content; }
    void setContent(PostureSeriesChartContent content);

    // The layout and geometry for a chart drawn `width` wide, built on first use.
    const PostureSeriesChartLayout& layoutFor(qreal width) const;
    const PostureSeriesGeometry& geometryFor(qreal width) const;
    // How many times the geometry was built (tests check that a repaint builds none).
    int geometryBuilds() const { return m_geometryBuilds; }
    // How many times the plot (grid, rule, areas and lines) was drawn into its layer; a
    // repaint of the same content, size and palette draws it from there.
    int plotLayerBuilds() const { return m_plotLayer.builds(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The plot in chart coordinates: grid lines, the rule, then each series' area and line,
    // kept within the plot and half a line beyond it.
    void paintPlot(QPainter& painter, const QRectF& clip) const;

    PostureSeriesChartContent m_content;
    mutable std::optional<qreal> m_cachedWidth;
    mutable PostureSeriesChartLayout m_layout;
    mutable PostureSeriesGeometry m_geometry;
    mutable int m_geometryBuilds = 0;
    mutable PaintLayer m_plotLayer;
};

} // namespace stelvane
