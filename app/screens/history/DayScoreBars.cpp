/*
 * Turns a week of DayBar values into painted columns. setBars converts each bar to a
 * DayScoreColumn and keeps the list; painting then asks dayScoreGeometry for one set of rectangles
 * per column at the current width and draws into them. The geometry is not cached, so a resize
 * needs no extra call. Measuring and drawing share the two font helpers, which keeps the text
 * boxes as high as the text put in them.
 */
#include "app/screens/history/DayScoreBars.h"

#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace stelvane {

namespace {

constexpr qreal columnSpacing = 10;
constexpr qreal stackSpacing = 4;
constexpr qreal barCorner = 4;

QFont valueFont()
{
    return TypeRamp::font(TextStyle::caption2, FontWeight::medium);
}

QFont labelFont()
{
    return TypeRamp::font(TextStyle::caption2);
}

} // namespace

QList<DayScoreColumnGeometry> dayScoreGeometry(const QList<DayScoreColumn>& columns, qreal width)
{
    QList<DayScoreColumnGeometry> geometry;
    const auto count = static_cast<qreal>(columns.size());
    // An empty week leaves here, before its count of 0 becomes a divisor.
    if (columns.isEmpty()) {
        return geometry;
    }
    // Seven columns in a width of 360 get (360 - 60) / 7, about 42.9 each. A width smaller than
    // the gaps gives 0, not a negative width.
    const qreal each = std::max((width - (count - 1) * columnSpacing) / count, 0.0);
    const qreal labelHeight = QFontMetricsF(labelFont()).height();
    const qreal valueHeight = QFontMetricsF(valueFont()).height();
    const qreal bottom = DayScoreBars::rowHeight;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const qreal left = static_cast<qreal>(i) * (each + columnSpacing);
        // Each box is placed from the top of the one below it. With a label 13 high and a bar of
        // 80, the label starts at 137, the bar runs from 53 to 133 and the value ends at 49.
        const QRectF label(left, bottom - labelHeight, each, labelHeight);
        const qreal barHeight = columns[i].barHeight;
        const QRectF bar(left, label.top() - stackSpacing - barHeight, each, barHeight);
        const QRectF value(left, bar.top() - stackSpacing - valueHeight, each, valueHeight);
        geometry.append({value, bar, label});
    }
    return geometry;
}

DayScoreBars::DayScoreBars(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void DayScoreBars::setBars(const QList<DayBar>& bars)
{
    QList<DayScoreColumn> columns;
    columns.reserve(bars.size());
    for (const DayBar& bar : bars) {
        columns.append(dayScoreColumn(bar));
    }
    if (columns != m_columns) {
        m_columns = std::move(columns);
        update();
    }
}

void DayScoreBars::paint(QPainter* painter, const QRect& rect) const
{
    painter->save();
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QPalette& colours = palette();
    // Just the width of the rectangle counts; the columns stand on rowHeight whatever its height.
    const QList<DayScoreColumnGeometry> geometry = dayScoreGeometry(m_columns, rect.width());
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const DayScoreColumn& column = m_columns[i];
        const DayScoreColumnGeometry& place = geometry[i];
        painter->setFont(valueFont());
        painter->setPen(Color::secondaryLabel.resolved(colours));
        painter->drawText(place.value, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, column.value);

        QColor fill = column.color.resolved(colours);
        // Multiplying keeps the colour's own transparency: an alpha of 0.5 at opacity 0.5 is
        // painted at 0.25.
        fill.setAlphaF(static_cast<float>(fill.alphaF() * column.opacity));
        QPainterPath bar;
        bar.addRoundedRect(place.bar, barCorner, barCorner);
        painter->fillPath(bar, fill);

        painter->setFont(labelFont());
        painter->setPen((column.isToday ? Color::primaryLabel : Color::secondaryLabel).resolved(colours));
        painter->drawText(place.label, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, column.label);
    }
    painter->restore();
}

void DayScoreBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
