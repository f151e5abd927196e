/*
 * Draws a row of equal segments and keeps the index of the chosen one. segmentedPickerSegments
 * supplies the geometry for both painting and hit testing, so the two stay in step. Mouse and
 * keyboard both go through setCurrentIndex, which drops indices that don't exist, then updates the
 * accessible value, requests a repaint and signals the change.
 */
#include "app/ui_kit/SegmentedPicker.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace stelvane {

namespace {

constexpr qreal inset = 2;
constexpr qreal trackRadius = 7;
// The track's radius less the inset, 7 - 2, so the plate's corners run parallel to the track's.
constexpr qreal plateRadius = 5;
constexpr qreal titlePadding = 12;

// The plate under the chosen segment, lighter than the track in both schemes.
constexpr DynamicColor plateColor{0xFFFFFF, 0x6A6A6A};

QFont titleFont(bool chosen)
{
    return TypeRamp::font(TextStyle::body, chosen ? FontWeight::medium : FontWeight::regular);
}

} // namespace

// A track 204 wide and 24 high with 4 segments leaves 200 by 20 inside the inset, so the segments
// are 50 wide and start at 2, 52, 102 and 152. A count of 0 returns early, before the division,
// and a track narrower than both insets gives segments of width 0.
std::vector<QRectF> segmentedPickerSegments(qsizetype count, const QRectF& track)
{
    std::vector<QRectF> segments;
    if (count <= 0) {
        return segments;
    }
    const QRectF inner = track.adjusted(inset, inset, -inset, -inset);
    const qreal width = std::max<qreal>(inner.width(), 0) / static_cast<qreal>(count);
    for (qsizetype index = 0; index < count; ++index) {
        segments.emplace_back(inner.left() + width * static_cast<qreal>(index), inner.top(), width, inner.height());
    }
    return segments;
}

SegmentedPicker::SegmentedPicker(const QString& label, QList<QString> titles, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_titles(std::move(titles))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    describe();
}

void SegmentedPicker::setCurrentIndex(int index)
{
    // Callers rely on this check: a click that misses passes -1, and an arrow key at either end
    // passes an index just outside the list.
    if (index < 0 || index >= m_titles.size() || index == m_current) {
        return;
    }
    m_current = index;
    // The state is complete before the signal goes out, so a listener finds the new index and the
    // new accessible value.
    describe();
    update();
    Q_EMIT currentIndexChanged(index);
}

int SegmentedPicker::segmentAt(QPointF point) const
{
    const std::vector<QRectF> segments = segmentedPickerSegments(m_titles.size(), QRectF(rect()));
    for (std::size_t index = 0; index < segments.size(); ++index) {
        // Growing each segment by the inset makes the track's rim clickable too. Neighbours then
        // overlap by 4 and the left one wins: with segments 50 wide, x = 53 still belongs to the
        // first, though the second starts at 52.
        if (segments[index].adjusted(-inset, -inset, inset, inset).contains(point)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

QSize SegmentedPicker::sizeHint() const
{
    // Measured in the chosen weight, since any title can become the chosen one. The widest title
    // sets the width of every segment: 40 wide with 3 titles gives (40 + 24) * 3 + 4 = 196.
    const QFontMetricsF metrics(titleFont(true));
    qreal widest = 0;
    for (const QString& title : m_titles) {
        widest = std::max(widest, metrics.horizontalAdvance(title));
    }
    return coveringSize(
        QSizeF((widest + 2 * titlePadding) * static_cast<qreal>(m_titles.size()) + 2 * inset, barHeight));
}

QSize SegmentedPicker::minimumSizeHint() const
{
    return sizeHint();
}

void SegmentedPicker::paint(QPainter* painter, const QRect& rect) const
{
    const QPalette& colours = palette();
    const QRectF track(rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Color::tertiaryFill.resolved(colours));
    painter->drawRoundedRect(track, trackRadius, trackRadius);

    const std::vector<QRectF> segments = segmentedPickerSegments(m_titles.size(), track);
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const bool chosen = static_cast<int>(index) == m_current;
        if (chosen) {
            // The title of the segment before left its text pen set, which would outline the
            // plate.
            painter->setPen(Qt::NoPen);
            // A faint black copy half a unit lower, drawn first so that just its lower edge shows
            // as a shadow.
            painter->setBrush(QColor(0, 0, 0, 20));
            painter->drawRoundedRect(segments[index].translated(0, 0.5), plateRadius, plateRadius);
            painter->setBrush(plateColor.resolved(colours));
            painter->drawRoundedRect(segments[index], plateRadius, plateRadius);
        }
        const QFont font = titleFont(chosen);
        painter->setFont(font);
        painter->setPen(Color::primaryLabel.resolved(colours));
        // Less than the padding in sizeHint, so a squeezed picker uses up part of that padding
        // before titles are elided.
        const QRectF text = segments[index].adjusted(4, 0, -4, 0);
        painter->drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
            QFontMetricsF(font).elidedText(m_titles[static_cast<qsizetype>(index)], Qt::ElideRight, text.width()));
    }
    if (hasFocus()) {
        painter->setPen(QPen(colours.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // Moved in by half the pen's width of 2, so the focus ring stays inside the track.
        painter->drawRoundedRect(track.adjusted(1, 1, -1, -1), trackRadius, trackRadius);
    }
    painter->restore();
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setCurrentIndex(segmentAt(event->position()));
        return;
    }
    QWidget::mousePressEvent(event);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    // The arrows stop at the ends without wrapping, and the key counts as handled there too.
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(m_current - 1);
        return;
    case Qt::Key_Right:
        setCurrentIndex(m_current + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SegmentedPicker::describe()
{
    // value() returns an empty string when there are no titles, where indexing would be out of
    // range.
    Accessibility::describe(*this,
        {.name = m_label, .value = m_titles.value(m_current), .hint = QStringLiteral("Use the arrow keys to choose")},
        QAccessible::PageTabList);
}

} // namespace stelvane
