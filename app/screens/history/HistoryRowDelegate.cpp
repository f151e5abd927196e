/*
 * Draws the two kinds of row in the history list. An index supplies only its kind and its source
 * index; the summary or session itself is read from m_history, so the list model has to be built
 * on that same history. Row heights are worked out once in the constructor, and sizeHint picks one
 * of the two without looking at the row's texts.
 */
#include "app/screens/history/HistoryRowDelegate.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryDayListModel.h"
#include "app/screens/history/HistoryRowTexts.h"
#include "app/screens/history/HistorySessionRowPainter.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

namespace stelvane {

namespace {

constexpr qreal headerPadding = 2;

// Used for measuring the header's height as well as for painting it, like captionFont, so the two
// cannot disagree.
QFont headerTitleFont()
{
    return TypeRamp::font(TextStyle::subheadline, FontWeight::semibold);
}

QFont captionFont()
{
    return TypeRamp::font(TextStyle::caption);
}

qreal lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

} // namespace

// The header height is the taller of the two text lines plus 2 above and below, rounded up, plus
// 8. Lines of 19.2 and 15 give 23.2, then 24, then 32.
HistoryRowDelegate::HistoryRowDelegate(const KitEnvironment& kit, const HistoryViewModel& history, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_history(history)
    , m_sessionRow(std::make_unique<HistorySessionRowPainter>(kit, history))
    , m_headerHeight(qCeil(headerPadding * 2 + std::max(lineHeight(headerTitleFont()), lineHeight(captionFont()))) + 8)
    , m_sessionHeight(HistorySessionRowPainter::height())
{
}

// Defined here because the unique_ptr needs the full HistorySessionRowPainter type to delete it,
// and the header only declares that class.
HistoryRowDelegate::~HistoryRowDelegate() = default;

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {
        option.rect.width(), index.data(HistoryDayListModel::isHeaderRole).toBool() ? m_headerHeight : m_sessionHeight};
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qsizetype source = index.data(HistoryDayListModel::sourceIndexRole).value<qsizetype>();
    // The view uses one painter for many rows, so pens, fonts and hints set here must not leak
    // into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (index.data(HistoryDayListModel::isHeaderRole).toBool()) {
        paintHeader(*painter, option, source);
    } else {
        paintSession(*painter, option, source);
    }
    // As item views mark their current item: only while the list holds the keyboard focus.
    if ((option.state & QStyle::State_HasFocus) != 0) {
        // A pen is drawn centred on its path, so the path moves in by half the ring's width: 1 for
        // a width of 2. The ring then stays inside the row, and its corner radius shrinks by the
        // same 1 to keep the outer edge on the row's corners.
        const qreal inset = focusRingWidth / 2;
        const QRectF ring = QRectF(option.rect).adjusted(sideInset + inset, inset, -sideInset - inset, -inset);
        painter->setPen(QPen(Color::accentTeal.resolved(option.palette), focusRingWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(
            ring, HistorySessionRowPainter::cornerRadius - inset, HistorySessionRowPainter::cornerRadius - inset);
    }
    painter->restore();
}

void HistoryRowDelegate::paintHeader(QPainter& painter, const QStyleOptionViewItem& option, qsizetype day) const
{
    const DailyPostureSummary& summary = m_history.dailySummaries()[day];
    const QPalette& colours = option.palette;
    const QRectF area = QRectF(option.rect).adjusted(sideInset, headerPadding, -sideInset, -headerPadding);
    const QFont title = headerTitleFont();
    const QFont line = captionFont();
    // Both texts stand on the title's baseline, at the foot of the row.
    const qreal baseline = area.bottom() - QFontMetricsF(title).descent();
    const QString dayLine = historyDayLine(summary);
    const qreal lineWidth = QFontMetricsF(line).horizontalAdvance(dayLine);
    constexpr qreal minimumGap = 8;
    // The day line is kept whole and the title gives way: with an area of 300 and a day line of
    // 120, the title gets 172 before it is cut with an ellipsis.
    const QString shownTitle = QFontMetricsF(title).elidedText(
        m_history.dayTitle(summary.day), Qt::ElideRight, area.width() - lineWidth - minimumGap);
    painter.setFont(title);
    painter.setPen(Color::primaryLabel.resolved(colours));
    painter.drawText(QPointF(area.left(), baseline), shownTitle);
    painter.setFont(line);
    painter.setPen(Color::secondaryLabel.resolved(colours));
    painter.drawText(QPointF(area.right() - lineWidth, baseline), dayLine);
}

void HistoryRowDelegate::paintSession(QPainter& painter, const QStyleOptionViewItem& option, qsizetype index) const
{
    // Inset at the sides only, by the same amount as the focus ring, so the ring follows the row's
    // edge.
    const QRectF row = QRectF(option.rect).adjusted(sideInset, 0, -sideInset, 0);
    m_sessionRow->paint(
        painter, row, option.palette, (option.state & QStyle::State_MouseOver) != 0, m_history.sessions()[index]);
}

} // namespace stelvane
