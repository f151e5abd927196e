/*
 * Lays out and draws a session row: hover fill, score ring, then two lines of text on either side.
 * The strings come from historySessionRowTexts(); the trailing texts are measured first, and the
 * leading ones get the width that remains. height() uses the same fonts, ring size and padding as
 * paint(), so a change to one layout has to be made in the other too. A single ring object is
 * reused, and paint() sets its palette and score afresh on each call.
 */
#include "app/screens/history/HistorySessionRowPainter.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistoryRowTexts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/ScoreRing.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace stelvane {

namespace {

constexpr qreal rowPadding = 6;
constexpr qreal rowSpacing = 12;
constexpr qreal lineSpacing = 2;
constexpr qreal bellGap = 4;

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
    return HistorySessionRowPainter::ringDiameter + HistorySessionRowPainter::ringLineWidth;
}

} // namespace

HistorySessionRowPainter::HistorySessionRowPainter(const KitEnvironment& kit, const HistoryViewModel& history)
    : m_kit(kit)
    , m_history(history)
    , m_ring(std::make_unique<ScoreRing>(kit, std::nullopt, QString(), ringDiameter, ringLineWidth))
{
}

HistorySessionRowPainter::~HistorySessionRowPainter() = default;

// The taller of ring and text block decides. The ring takes 38 + 5 = 43, so with 6 of padding
// above and below the row is at least 55 high; rounding up keeps fractional font heights from
// being cut.
int HistorySessionRowPainter::height()
{
    const qreal texts = lineHeight(timeFont()) + lineSpacing + lineHeight(captionFont());
    return qCeil(rowPadding * 2 + std::max(ringExtent(), texts));
}

// Although const, this changes the shared ring behind m_ring. It also leaves its own font and pen
// set on `painter`, so a caller that draws afterwards must set what it needs.
void HistorySessionRowPainter::paint(
    QPainter& painter, const QRectF& row, const QPalette& colours, bool hovered, const PostureSession& session) const
{
    if (hovered) {
        QPainterPath shape;
        shape.addRoundedRect(row, cornerRadius, cornerRadius);
        painter.fillPath(shape, Color::withOpacity(Color::primaryLabel.resolved(colours), hoverOpacity));
    }
    const HistorySessionRowTexts texts = historySessionRowTexts(session, m_history);
    const QRectF content = row.adjusted(rowPadding, rowPadding, -rowPadding, -rowPadding);

    const QRect ringRect(QPointF(content.left(), content.center().y() - ringExtent() / 2).toPoint(),
        QSizeF(ringExtent(), ringExtent()).toSize());
    // Every role as the row has it: a palette that sets no role would leave the unparented
    // ring with the application's, which need not be the row's scheme.
    QPalette ringColours = colours;
    ringColours.setResolveMask(~QPalette::ResolveMask{});
    m_ring->setPalette(ringColours);
    m_ring->setScore(texts.score);
    // The ring last held the score of whichever row was painted before, so any transition to the
    // new score is ended before drawing.
    m_ring->finishTransition();
    m_ring->paint(&painter, ringRect);

    const QFont time = timeFont();
    const QFont caption = captionFont();
    const qreal textsHeight = lineHeight(time) + lineSpacing + lineHeight(caption);
    const qreal top = content.center().y() - textsHeight / 2;
    // QRect::right() is the last column inside the rectangle, hence the + 1: a ring at 6 that is
    // 43 wide has its right at 48, and the text starts at 61.
    const qreal textLeft = ringRect.right() + 1 + rowSpacing;
    const QRectF firstLine(textLeft, top, content.right() - textLeft, lineHeight(time));
    const QRectF secondLine(textLeft, firstLine.bottom() + lineSpacing, firstLine.width(), lineHeight(caption));

    // Trailing: the nudges with the bell over the added load.
    const QColor secondary = Color::secondaryLabel.resolved(colours);
    painter.setFont(caption);
    painter.setPen(secondary);
    const QString& nudges = texts.nudges;
    const QString& load = texts.addedLoad;
    const QFontMetricsF captionMetrics(caption);
    const qreal bellSize = captionMetrics.capHeight() + 2;
    const qreal nudgesWidth = bellSize + bellGap + captionMetrics.horizontalAdvance(nudges);
    // The wider trailing line sets one column width, so both leading texts end at the same place.
    const qreal trailingWidth = std::max(nudgesWidth, captionMetrics.horizontalAdvance(load));
    // Moves the caption line down by half the difference in height, which centres it on the taller
    // time line: heights of 18 and 14 give 2.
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
    // In a row 200 wide with 60 of trailing text this is 194 - 60 - 8 - 61 = 65. The floor of 0
    // keeps a very narrow row from passing a negative width on to the eliding and the rectangles.
    const qreal leadingWidth = std::max(0.0, content.right() - trailingWidth - minimumGap - textLeft);
    painter.setFont(time);
    painter.setPen(Color::primaryLabel.resolved(colours));
    painter.drawText(QRectF(firstLine.topLeft(), QSizeF(leadingWidth, firstLine.height())),
        Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(time).elidedText(texts.time, Qt::ElideRight, leadingWidth));
    painter.setFont(caption);
    painter.setPen(secondary);
    painter.drawText(QRectF(secondLine.topLeft(), QSizeF(leadingWidth, secondLine.height())),
        Qt::AlignLeft | Qt::AlignVCenter, texts.duration);
}

} // namespace stelvane
