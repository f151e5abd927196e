#include "app/screens/history/HistoryRowDelegate.h"

#include "app/model/DurationFormat.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryDayListModel.h"
#include "app/screens/history/HistoryRowTexts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/ScoreRing.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace stelvane {

namespace {

constexpr qreal rowPadding = 6;
constexpr qreal rowSpacing = 12;
constexpr qreal lineSpacing = 2;
constexpr qreal headerPadding = 2;
constexpr qreal cornerRadius = 6;
constexpr qreal bellGap = 4;

QFont headerTitleFont()
{
    return TypeRamp::font(TextStyle::subheadline, FontWeight::semibold);
}

QFont captionFont()
{
    return TypeRamp::font(TextStyle::caption);
}

QFont timeFont()
{
    return TypeRamp::font(TextStyle::subheadline, FontWeight::semibold);
}

qreal lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

qreal ringExtent()
{
    // The ring keeps half its line of room outside the diameter.
    return HistoryRowDelegate::ringDiameter + HistoryRowDelegate::ringLineWidth;
}

} // namespace

HistoryRowDelegate::HistoryRowDelegate(const KitEnvironment& kit, const HistoryViewModel& history, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_kit(kit)
    , m_history(history)
    , m_ring(std::make_unique<ScoreRing>(kit, std::nullopt, QString(), ringDiameter, ringLineWidth))
{
}

HistoryRowDelegate::~HistoryRowDelegate() = default;

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(HistoryDayListModel::isHeaderRole).toBool()) {
        return {option.rect.width(),
            qCeil(headerPadding * 2 + std::max(lineHeight(headerTitleFont()), lineHeight(captionFont()))) + 8};
    }
    const qreal texts = lineHeight(timeFont()) + lineSpacing + lineHeight(captionFont());
    return {option.rect.width(), qCeil(rowPadding * 2 + std::max(ringExtent(), texts))};
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const qsizetype source = index.data(HistoryDayListModel::sourceIndexRole).value<qsizetype>();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (index.data(HistoryDayListModel::isHeaderRole).toBool()) {
        paintHeader(*painter, option, source);
    } else {
        paintSession(*painter, option, source);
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
    const PostureSession& session = m_history.sessions()[index];
    const QPalette& colours = option.palette;
    const QRectF row = QRectF(option.rect).adjusted(sideInset, 0, -sideInset, 0);
    if (option.state & QStyle::State_MouseOver) {
        QPainterPath shape;
        shape.addRoundedRect(row, cornerRadius, cornerRadius);
        painter.fillPath(shape, Color::withOpacity(Color::primaryLabel.resolved(colours), hoverOpacity));
    }
    const QRectF content = row.adjusted(rowPadding, rowPadding, -rowPadding, -rowPadding);

    const QRect ringRect(QPointF(content.left(), content.center().y() - ringExtent() / 2).toPoint(),
        QSizeF(ringExtent(), ringExtent()).toSize());
    m_ring->setPalette(colours);
    m_ring->setScore(session.score());
    m_ring->finishTransition();
    m_ring->paint(&painter, ringRect);

    const QFont time = timeFont();
    const QFont caption = captionFont();
    const qreal textsHeight = lineHeight(time) + lineSpacing + lineHeight(caption);
    const qreal top = content.center().y() - textsHeight / 2;
    const qreal textLeft = ringRect.right() + 1 + rowSpacing;
    const QRectF firstLine(textLeft, top, content.right() - textLeft, lineHeight(time));
    const QRectF secondLine(textLeft, firstLine.bottom() + lineSpacing, firstLine.width(), lineHeight(caption));

    // Trailing: the nudges with the bell over the added load.
    const QColor secondary = Color::secondaryLabel.resolved(colours);
    painter.setFont(caption);
    painter.setPen(secondary);
    const QString nudges = QString::number(session.warningCount);
    const QString load = m_history.sessionAddedLoadText(session);
    const QFontMetricsF captionMetrics(caption);
    const qreal bellSize = captionMetrics.capHeight() + 2;
    const qreal nudgesWidth = bellSize + bellGap + captionMetrics.horizontalAdvance(nudges);
    const qreal trailingWidth = std::max(nudgesWidth, captionMetrics.horizontalAdvance(load));
    const QRectF nudgesLine(content.right() - nudgesWidth, top + (lineHeight(time) - lineHeight(caption)) / 2,
        nudgesWidth, lineHeight(caption));
    m_kit.symbols().paint(painter,
        QRectF(nudgesLine.left(), nudgesLine.center().y() - bellSize / 2, bellSize, bellSize),
        QStringLiteral("bell.fill"), secondary);
    painter.drawText(nudgesLine, Qt::AlignRight | Qt::AlignVCenter, nudges);
    painter.drawText(QRectF(content.right() - trailingWidth, secondLine.top(), trailingWidth, secondLine.height()),
        Qt::AlignRight | Qt::AlignVCenter, load);

    // Leading: the start time over the duration, given what the trailing texts leave.
    constexpr qreal minimumGap = 8;
    const qreal leadingWidth = std::max(0.0, content.right() - trailingWidth - minimumGap - textLeft);
    painter.setFont(time);
    painter.setPen(Color::primaryLabel.resolved(colours));
    painter.drawText(QRectF(firstLine.topLeft(), QSizeF(leadingWidth, firstLine.height())),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(time).elidedText(m_history.sessionTimeRangeText(session), Qt::ElideRight, leadingWidth));
    painter.setFont(caption);
    painter.setPen(secondary);
    painter.drawText(QRectF(secondLine.topLeft(), QSizeF(leadingWidth, secondLine.height())),
        Qt::AlignLeft | Qt::AlignVCenter, formatDuration(session.totalDuration()));
}

} // namespace stelvane
