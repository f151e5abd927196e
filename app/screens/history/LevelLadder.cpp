/*
 * Draws the level ladder and lays an accessible region over each column. Both painting and region
 * placement take their rectangles from levelLadderGeometry, so what is seen and what is read stay
 * aligned. A new index rebuilds the rungs and region texts and schedules a repaint, while a resize
 * moves the regions.
 */
#include "app/screens/history/LevelLadder.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

namespace stelvane {

namespace {

constexpr qreal dotBand = 16;
constexpr qreal rungSpacing = 4;
constexpr qreal nameMinimumScale = 0.8;
constexpr qreal unreachedDotOpacity = 0.25;

QFont nameFont(bool current)
{
    return TypeRamp::font(TextStyle::caption2, current ? FontWeight::semibold : FontWeight::regular);
}

// Measured with the semibold font used for the current level, so the height stays the same
// whichever rung is current.
qreal ladderHeight()
{
    return dotBand + rungSpacing + QFontMetricsF(nameFont(true)).height();
}

} // namespace

// At width 420 each column is 60 wide. The third spans 120 to 180, so a dot of 14 starts at x 143
// and y 1, a dot of 10 at x 145 and y 3, and the name at y 20. A negative width counts as zero.
std::array<LevelRungGeometry, levelRungCount> levelLadderGeometry(
    const std::array<LevelRung, levelRungCount>& rungs, qreal width)
{
    std::array<LevelRungGeometry, levelRungCount> geometry;
    const qreal each = std::max(width, 0.0) / static_cast<qreal>(levelRungCount);
    const qreal nameHeight = QFontMetricsF(nameFont(true)).height();
    for (std::size_t i = 0; i < rungs.size(); ++i) {
        const QRectF column(static_cast<qreal>(i) * each, 0, each, ladderHeight());
        const qreal diameter = rungs[i].dotDiameter;
        geometry[i] = {
            .column = column,
            .dot = QRectF(column.center().x() - diameter / 2, (dotBand - diameter) / 2, diameter, diameter),
            .name = QRectF(column.left(), dotBand + rungSpacing, each, nameHeight),
        };
    }
    return geometry;
}

LevelLadder::LevelLadder(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    for (AccessibleRegion*& region : m_regions) {
        region = new AccessibleRegion({}, QAccessible::StaticText, this);
    }
    // m_index starts at -1, so this call gets past the equality test and fills the rungs and
    // region texts.
    setCurrentIndex(0);
}

// Regions need no move here, because their columns depend on the width and not on the index.
void LevelLadder::setCurrentIndex(qint64 index)
{
    if (m_index == index) {
        return;
    }
    m_index = index;
    m_rungs = levelLadder(index);
    for (std::size_t i = 0; i < m_rungs.size(); ++i) {
        m_regions[i]->setText({.name = m_rungs[i].accessibleLabel});
    }
    update();
}

QSize LevelLadder::sizeHint() const
{
    return QSize(420, coveringPixels(ladderHeight()));
}

// Zero width lets a narrow window squeeze the ladder; the names are then fitted to their columns
// while painting.
QSize LevelLadder::minimumSizeHint() const
{
    return QSize(0, coveringPixels(ladderHeight()));
}

void LevelLadder::paint(QPainter* painter, const QRect& rect) const
{
    painter->save();
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QPalette& colours = palette();
    const QColor teal = Color::accentTeal.resolved(colours);
    QColor unreached = Color::secondaryLabel.resolved(colours);
    // Scales the colour's own alpha instead of replacing it: 0.6 would become 0.15.
    unreached.setAlphaF(static_cast<float>(unreached.alphaF() * unreachedDotOpacity));
    const auto geometry = levelLadderGeometry(m_rungs, rect.width());
    for (std::size_t i = 0; i < m_rungs.size(); ++i) {
        const LevelRung& rung = m_rungs[i];
        // Reset on every pass, because drawing the previous name left a text pen that would
        // outline this dot.
        painter->setPen(Qt::NoPen);
        painter->setBrush(rung.reached ? teal : unreached);
        painter->drawEllipse(geometry[i].dot);
        const FittedText name
            = fitToWidth(rung.name, nameFont(rung.current), geometry[i].name.width(), nameMinimumScale);
        painter->setFont(name.font);
        painter->setPen((rung.reached ? Color::primaryLabel : Color::secondaryLabel).resolved(colours));
        painter->drawText(geometry[i].name, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, name.text);
    }
    painter->restore();
}

void LevelLadder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void LevelLadder::resizeEvent(QResizeEvent*)
{
    placeRegions();
}

void LevelLadder::placeRegions()
{
    const auto geometry = levelLadderGeometry(m_rungs, width());
    for (std::size_t i = 0; i < m_regions.size(); ++i) {
        // Rounds outwards to whole pixels, so neighbours can overlap slightly. At width 100 the
        // first region covers 0 to 15 and the second 14 to 29.
        m_regions[i]->setGeometry(geometry[i].column.toAlignedRect());
    }
}

} // namespace stelvane
