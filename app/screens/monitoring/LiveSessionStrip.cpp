/*
 * Shows a running session as a card with a header row and a row of painted figures. The strip
 * subscribes to nothing: its owner calls refresh(), which reads the session and the model and
 * hands each label and column its new value. A column compares that value with the one it holds,
 * and relayouts or repaints only when needed. The Stop button goes straight to the session; hiding
 * the strip afterwards is up to the owner. Model and session are held by reference and must
 * outlive it.
 */
#include "app/screens/monitoring/LiveSessionStrip.h"

#include "app/engine/MacSessionManager.h"
#include "app/model/DurationFormat.h"
#include "app/screen_models/DashboardViewModel.h"
#include "app/screens/monitoring/DashboardParts.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr int stripSpacing = 14;
constexpr int headerSpacing = 24;
constexpr int metricsSpacing = 28;
constexpr qreal metricLineSpacing = 2;

// Both fonts come from functions shared by sizeHint() and paintEvent(), so what is measured is
// what gets drawn.
QFont metricTitleFont()
{
    return TypeRamp::font(TextStyle::caption);
}

QFont metricValueFont()
{
    return TypeRamp::font(TextStyle::callout, FontWeight::semibold);
}

} // namespace

LiveMetricColumn::LiveMetricColumn(const LiveSessionMetric& metric, QWidget* parent)
    : QWidget(parent)
    , m_metric(metric)
{
    // With a fixed policy the layout gives the column exactly its size hint, so a change of the
    // hint has to be announced, as setMetric() does.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(plainToolTip(m_metric.toolTip));
    Accessibility::describe(
        *this, {.name = m_metric.title, .value = m_metric.value, .hint = {}}, QAccessible::StaticText);
}

// The comparison covers the whole metric, so a new tooltip alone is enough to get past it.
void LiveMetricColumn::setMetric(const LiveSessionMetric& metric)
{
    if (m_metric == metric) {
        return;
    }
    // sizeHint() reads m_metric, so the old size has to be taken before the assignment. If "9"
    // becomes "10" the column widens and the row is laid out again; if the new value is just as
    // wide, a repaint will do.
    const QSize before = sizeHint();
    m_metric = metric;
    setToolTip(plainToolTip(m_metric.toolTip));
    Accessibility::describe(
        *this, {.name = m_metric.title, .value = m_metric.value, .hint = {}}, QAccessible::StaticText);
    if (sizeHint() != before) {
        updateGeometry();
    }
    update();
}

// As wide as the wider of the two lines and as high as both plus the gap of 2. It is also the
// minimum size, so the layout does not squeeze the figures.
QSize LiveMetricColumn::sizeHint() const
{
    const QFontMetricsF title(metricTitleFont());
    const QFontMetricsF value(metricValueFont());
    return QSize(
        coveringPixels(std::max(title.horizontalAdvance(m_metric.title), value.horizontalAdvance(m_metric.value))),
        coveringPixels(title.height() + metricLineSpacing + value.height()));
}

// drawText() at a point takes the baseline, hence the ascents. With a title height of 15 and a
// value ascent of 12, the value's baseline is at 15 + 2 + 12 = 29. Text that does not fit the
// actual width is elided. Colours are resolved at each paint and so follow the palette.
void LiveMetricColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetricsF title(metricTitleFont());
    const QFontMetricsF value(metricValueFont());
    painter.setFont(metricTitleFont());
    painter.setPen(Color::secondaryLabel.resolved(palette()));
    painter.drawText(QPointF(0, title.ascent()), title.elidedText(m_metric.title, Qt::ElideRight, width()));
    painter.setFont(metricValueFont());
    painter.setPen(Color::primaryLabel.resolved(palette()));
    painter.drawText(QPointF(0, title.height() + metricLineSpacing + value.ascent()),
        value.elidedText(m_metric.value, Qt::ElideRight, width()));
}

// The card starts without content because the rows are built in the body; setContent() hands them
// over once they are complete.
LiveSessionStrip::LiveSessionStrip(
    const KitEnvironment& kit, const DashboardViewModel& model, MacSessionManager& session, QWidget* parent)
    : CardView(nullptr, CardStyle{}, parent)
    , m_model(model)
    , m_session(session)
{
    auto* title = new LineLabel(kit, TypeRamp::font(TextStyle::subheadline, FontWeight::semibold), Color::accentTeal);
    title->setSymbol(QStringLiteral("waveform"));
    title->setText(QStringLiteral("Live session"));
    m_clock = new LineLabel(kit, TypeRamp::largeNumber(), Color::primaryLabel);
    m_clock->setObjectName(QStringLiteral("liveClock"));
    m_posture = new LineLabel(kit, TypeRamp::font(TextStyle::subheadline, FontWeight::semibold), Color::goodGreen);
    m_nudges = new LineLabel(kit, TypeRamp::font(TextStyle::subheadline), Color::secondaryLabel);
    m_nudges->setSymbol(QStringLiteral("bell.fill"));
    m_nudges->setToolTip(QStringLiteral("Gentle nudges so far this session"));
    m_stop = new BorderedButton(
        kit, QStringLiteral("Stop"), QStringLiteral("stop.fill"), BorderedButton::Role::destructive);
    m_stop->setObjectName(QStringLiteral("liveStop"));
    // Only asks the session to stop; no widget is touched here.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_session.stopMonitoring(); });

    auto* header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    for (QWidget* part : std::initializer_list<QWidget*>{title, m_clock, m_posture, m_nudges}) {
        header->addWidget(part, 0, Qt::AlignVCenter);
    }
    // The stretch pushes Stop to the right edge and keeps the labels together on the left.
    header->addStretch(1);
    header->addWidget(m_stop, 0, Qt::AlignVCenter);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(metricsSpacing);
    // The columns need a metric to be constructed, so the figures are read here already. The list
    // must hold at least as many entries as m_metrics, as the indexing is unchecked.
    const std::vector<LiveSessionMetric> metrics = liveSessionMetrics(model, session.goodPostureRatio());
    for (std::size_t i = 0; i < m_metrics.size(); ++i) {
        m_metrics[i] = new LiveMetricColumn(metrics[i]);
        figures->addWidget(m_metrics[i], 0, Qt::AlignTop);
    }
    figures->addStretch(1);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(stripSpacing);
    column->addLayout(header);
    column->addWidget(new KitDivider(1.0));
    column->addLayout(figures);
    setContent(content);
    // Clock, posture and nudges have no text until this call.
    refresh();
}

// Leaves visibility alone, so it can be called whether or not the strip is showing. Symbol, text
// and colour of the posture come from one label value and so change together.
void LiveSessionStrip::refresh()
{
    m_clock->setText(formatClock(m_session.elapsed()));
    const PostureStateLabel posture = postureStateLabel(m_session.postureState());
    m_posture->setSymbol(posture.symbol);
    m_posture->setText(posture.title);
    m_posture->setColor(posture.color);
    m_nudges->setText(QString::number(m_session.warningCount()));
    const std::vector<LiveSessionMetric> metrics = liveSessionMetrics(m_model, m_session.goodPostureRatio());
    for (std::size_t i = 0; i < m_metrics.size(); ++i) {
        m_metrics[i]->setMetric(metrics[i]);
    }
}

} // namespace stelvane
