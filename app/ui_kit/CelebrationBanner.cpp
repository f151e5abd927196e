/*
 * Turns celebrations into rows of text and a symbol and paints them under one another on a tinted
 * card. setCelebrations builds the rows and passes them to setRows, which stores them, matches one
 * accessibility element to each and requests a new size and a repaint. Measuring, placing the
 * elements and painting each work the layout out afresh from the stored rows and a width, so they
 * agree only because they share celebrationBannerLayout. The rows and the elements are parallel
 * lists, matched by index, and setRows has to replace them together.
 */
#include "app/ui_kit/CelebrationBanner.h"

#include "app/ui_kit/CardView.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QPainter>

#include <algorithm>

namespace stelvane {

namespace {

constexpr int padding = 16;
constexpr qreal rowSpacing = 8;
constexpr qreal columnSpacing = 12;
constexpr qreal textSpacing = 1;
constexpr qreal symbolFrameWidth = 28;

CardStyle bannerStyle()
{
    return {.padding = padding, .cornerRadius = 14, .tint = Color::accentTeal, .elevation = CardElevation::raised};
}

// Layout measures with this font and paint sets it again before drawing, so wrapped lines are
// drawn in the font they were measured in. The same holds for subtitleFont.
QFont titleFont()
{
    return TypeRamp::font(TextStyle::callout, FontWeight::semibold);
}

QFont subtitleFont()
{
    return TypeRamp::font(TextStyle::caption);
}

// Symbols are drawn at the size of their text style.
qreal symbolSize()
{
    return TypeRamp::designSize(TextStyle::title3);
}

// The width of a banner's content, never below one point so that text can still be laid out.
qreal contentWidth(qreal width)
{
    const QMargins shadow = cardShadowMargins();
    return std::max(1.0, width - shadow.left() - shadow.right() - 2 * padding);
}

} // namespace

// The subtitle is worked out for `now` and stored as text, so it stays as it was until rows are
// built again with a later time.
QList<CelebrationBannerRow> celebrationBannerRows(
    const QList<Celebration>& celebrations, Date now, const Calendar& calendar)
{
    QList<CelebrationBannerRow> rows;
    rows.reserve(celebrations.size());
    for (const Celebration& celebration : celebrations) {
        rows.append({
            .id = celebration.id(),
            .symbol = celebration.symbolName(),
            .title = celebration.title(),
            .subtitle = celebration.subtitle(now, calendar),
        });
    }
    return rows;
}

AccessibleText celebrationRowAccessibleText(const CelebrationBannerRow& row)
{
    return {.name = row.title + QStringLiteral(", ") + row.subtitle};
}

// Stacks the rows from the top down: `top` starts below the shadow room and the padding and moves
// on by each row's height. Coordinates are relative to the widget's top left corner.
CelebrationBannerLayout celebrationBannerLayout(const QList<CelebrationBannerRow>& rows, qreal width)
{
    const QMargins shadow = cardShadowMargins();
    const qreal left = shadow.left() + padding;
    const qreal inner = contentWidth(width);
    const qreal textLeft = left + symbolFrameWidth + columnSpacing;
    // The symbol column takes 28 + 12 = 40 from the row: an inner width of 300 leaves 260 for
    // text, and 41 or less leaves the minimum of 1.
    const qreal textWidth = std::max(1.0, inner - symbolFrameWidth - columnSpacing);
    const qreal symbol = symbolSize();

    CelebrationBannerLayout layout;
    qreal top = shadow.top() + padding;
    for (const CelebrationBannerRow& row : rows) {
        CelebrationBannerLayout::Row placed{
            .title = WrappedText(row.title, titleFont(), textWidth),
            .subtitle = WrappedText(row.subtitle, subtitleFont(), textWidth),
        };
        const qreal textHeight = placed.title.size().height() + textSpacing + placed.subtitle.size().height();
        // The taller of symbol and text sets the row's height, and both are then centred in it, so
        // a single short line sits level with its symbol.
        const qreal height = std::max(symbol, textHeight);
        // The gap goes only between rows: three rows add 2 * 8 = 16, one row adds none.
        if (!layout.rows.empty()) {
            top += rowSpacing;
        }
        placed.frame = QRectF(left, top, inner, height);
        placed.symbol = QRectF(left + (symbolFrameWidth - symbol) / 2, top + (height - symbol) / 2, symbol, symbol);
        placed.titleOrigin = QPointF(textLeft, top + (height - textHeight) / 2);
        placed.subtitleOrigin = placed.titleOrigin + QPointF(0, placed.title.size().height() + textSpacing);
        layout.rows.push_back(std::move(placed));
        top += height;
    }
    // `top` is now the bottom of the last row. Without rows it is still the starting value, which
    // leaves a card of just the two paddings.
    layout.size = QSizeF(width, top + padding + shadow.bottom());
    return layout;
}

CelebrationBanner::CelebrationBanner(const KitEnvironment& kit, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
{
    setObjectName(QStringLiteral("celebrationBanner"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CelebrationBanner::setCelebrations(const QList<Celebration>& celebrations, Date now, const Calendar& calendar)
{
    setRows(celebrationBannerRows(celebrations, now, calendar));
}

void CelebrationBanner::setRows(const QList<CelebrationBannerRow>& rows)
{
    // Equal rows need no new layout, so setting the same list again leaves elements, size and
    // painting alone.
    if (m_rows == rows) {
        return;
    }
    // Elements follow the rows by id, so a row shown again keeps the element a reader is on.
    std::vector<AccessibleRegion*> regions;
    regions.reserve(static_cast<std::size_t>(rows.size()));
    for (const CelebrationBannerRow& row : rows) {
        // Entries already claimed in this pass are null, hence the check before reading the name.
        // Clearing them also means that two rows with the same id get an element each instead of
        // sharing one.
        const auto kept = std::find_if(m_regions.begin(), m_regions.end(),
            [&](AccessibleRegion* region) { return region && region->objectName() == row.id; });
        if (kept != m_regions.end()) {
            (*kept)->setText(celebrationRowAccessibleText(row));
            regions.push_back(*kept);
            *kept = nullptr;
        } else {
            auto* region = new AccessibleRegion(celebrationRowAccessibleText(row), QAccessible::StaticText, this);
            region->setObjectName(row.id);
            region->show();
            regions.push_back(region);
        }
    }
    // Whatever is still here belongs to a row that is no longer shown. Claimed entries are null,
    // and deleting null does nothing.
    for (AccessibleRegion* gone : m_regions) {
        delete gone;
    }
    m_regions = std::move(regions);
    // placeRegions lays out m_rows, so the new rows have to be stored before it runs.
    m_rows = rows;
    placeRegions();
    updateGeometry();
    update();
}

const AccessibleRegion* CelebrationBanner::rowElement(const QString& id) const
{
    // No null check is needed here: null entries exist only while setRows is matching, and it then
    // replaces the list.
    const auto found = std::find_if(
        m_regions.begin(), m_regions.end(), [&](const AccessibleRegion* region) { return region->objectName() == id; });
    return found == m_regions.end() ? nullptr : *found;
}

int CelebrationBanner::heightForWidth(int width) const
{
    return coveringPixels(celebrationBannerLayout(m_rows, width).size.height());
}

QSize CelebrationBanner::sizeHint() const
{
    constexpr int preferredWidth = 360;
    return QSize(preferredWidth, heightForWidth(preferredWidth));
}

QSize CelebrationBanner::minimumSizeHint() const
{
    constexpr int narrowest = 200;
    return QSize(narrowest, heightForWidth(narrowest));
}

void CelebrationBanner::placeRegions()
{
    const CelebrationBannerLayout layout = celebrationBannerLayout(m_rows, width());
    // The elements take the rows' frames in widget coordinates, rounded outwards to whole pixels.
    // They match what paintEvent draws, which paints into the whole widget.
    for (std::size_t i = 0; i < m_regions.size() && i < layout.rows.size(); ++i) {
        m_regions.at(i)->setGeometry(layout.rows.at(i).frame.toAlignedRect());
    }
}

void CelebrationBanner::resizeEvent(QResizeEvent*)
{
    placeRegions();
}

void CelebrationBanner::paint(QPainter* painter, const QRect& rect) const
{
    const CelebrationBannerLayout layout = celebrationBannerLayout(m_rows, rect.width());
    const QPalette& colours = palette();
    const QColor teal = Color::accentTeal.resolved(colours);
    const qreal ratio = painterPixelRatio(*painter);

    painter->save();
    // The layout starts at 0, 0, so moving the origin lets the same positions serve a `rect`
    // anywhere on the painter.
    painter->translate(rect.topLeft());
    painter->drawPixmap(QPoint(0, 0), cardPixmap(rect.size(), bannerStyle(), Color::schemeOf(colours), ratio));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    for (qsizetype i = 0; i < m_rows.size() && i < static_cast<qsizetype>(layout.rows.size()); ++i) {
        const CelebrationBannerRow& row = m_rows.at(i);
        const CelebrationBannerLayout::Row& placed = layout.rows.at(static_cast<std::size_t>(i));
        painter->drawPixmap(
            placed.symbol.topLeft(), m_kit.symbols().pixmap(row.symbol, placed.symbol.width(), teal, ratio));
        painter->setFont(titleFont());
        painter->setPen(Color::primaryLabel.resolved(colours));
        placed.title.draw(*painter, placed.titleOrigin);
        painter->setFont(subtitleFont());
        painter->setPen(Color::secondaryLabel.resolved(colours));
        placed.subtitle.draw(*painter, placed.subtitleOrigin);
    }
    painter->restore();
}

void CelebrationBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
