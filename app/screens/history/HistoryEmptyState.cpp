/*
 * Paints the symbol, title and numbered hints of an empty history directly, without child widgets.
 * layoutFor measures the stack for a given width, and both the size methods and paintEvent rely on
 * it, so the height asked for is the height painted. A change to a spacing or font has to reach
 * the measuring and the painting alike.
 */
#include "app/screens/history/HistoryEmptyState.h"

#include "app/screens/history/HistoryRowTexts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitText.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

namespace stelvane {

namespace {

constexpr qreal padding = 32;
constexpr qreal stackSpacing = 16;
constexpr qreal hintSpacing = 8;
constexpr qreal numberSize = 18;
constexpr qreal numberGap = 10;
constexpr qreal symbolSize = 48;

const QString title = QStringLiteral("No sessions yet");

QFont titleFont()
{
    return TypeRamp::font(TextStyle::title3, FontWeight::semibold);
}

QFont hintFont()
{
    return TypeRamp::font(TextStyle::callout);
}

// Where everything sits in a box `width` wide, from the top of the stack.
struct EmptyLayout {
    // Covers the number, its gap and the text, not the text alone.
    qreal columnWidth = 0;
    QList<WrappedText> hints;
    // Leaves out the outer padding, which heightForWidth adds.
    qreal height = 0;
};

// A width of 484 gives a column of 420 and 392 for text; 200 gives 136 and 108. The lower limit of
// 68 leaves 40 for text however narrow the widget gets.
EmptyLayout layoutFor(qreal width, const QStringList& hintTexts)
{
    EmptyLayout layout;
    layout.columnWidth
        = std::clamp(width - 2 * padding, numberSize + numberGap + 40, HistoryEmptyState::hintColumnWidth);
    const qreal textWidth = layout.columnWidth - numberSize - numberGap;
    qreal hints = 0;
    for (const QString& hint : hintTexts) {
        layout.hints.append(WrappedText(hint, hintFont(), textWidth));
        // A hint takes at least the height of its number's circle, so circles cannot overlap when
        // the text is low.
        hints += std::max(numberSize, layout.hints.last().size().height());
    }
    // Gaps lie between hints, so three hints add 16. The list must hold at least one hint, or this
    // would subtract a gap.
    hints += hintSpacing * (layout.hints.size() - 1);
    layout.height = symbolSize + stackSpacing + QFontMetricsF(titleFont()).height() + stackSpacing + hints;
    return layout;
}

} // namespace

HistoryEmptyState::HistoryEmptyState(const KitEnvironment& kit, const HeadMotionOrigin& origin, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_hints(historyEmptyHints(origin))
{
    setObjectName(QStringLiteral("historyEmptyState"));
    // The text is painted, so assistive technology learns of it only through this name and
    // description.
    setAccessibleName(title);
    setAccessibleDescription(m_hints.join(QLatin1Char('\n')));
}

QSize HistoryEmptyState::sizeHint() const
{
    const int width = qCeil(hintColumnWidth + 2 * padding);
    return {width, heightForWidth(width)};
}

QSize HistoryEmptyState::minimumSizeHint() const
{
    // At 200 wide the hints wrap into more lines, so the height is measured for that width and not
    // taken from sizeHint.
    return {200, heightForWidth(200)};
}

int HistoryEmptyState::heightForWidth(int width) const
{
    // Rounded up, so the last line does not lose a fraction of a pixel.
    return qCeil(layoutFor(width, m_hints).height + 2 * padding);
}

void HistoryEmptyState::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& colours = palette();
    const QColor secondary = Color::secondaryLabel.resolved(colours);
    const EmptyLayout layout = layoutFor(width(), m_hints);
    const qreal centre = width() / 2.0;
    // A stack of 300 in a height of 600 starts at 150. In a height of 320 it starts at 32 and not
    // at 10, so a shortage of room shows at the bottom and the symbol stays whole.
    qreal y = std::max(padding, (height() - layout.height) / 2);

    m_kit.symbols().paint(painter, QRectF(centre - symbolSize / 2, y, symbolSize, symbolSize),
        QStringLiteral("chart.bar.doc.horizontal"), secondary);
    y += symbolSize + stackSpacing;

    painter.setFont(titleFont());
    painter.setPen(Color::primaryLabel.resolved(colours));
    const qreal titleHeight = QFontMetricsF(titleFont()).height();
    painter.drawText(QRectF(0, y, width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, title);
    y += titleHeight + stackSpacing;

    const qreal left = centre - layout.columnWidth / 2;
    QFont number = TypeRamp::font(TextStyle::caption, FontWeight::bold);
    for (qsizetype i = 0; i < layout.hints.size(); ++i) {
        const WrappedText& hint = layout.hints[i];
        // The number's circle sits on the hint's first line.
        const qreal firstLine = QFontMetricsF(hintFont()).height();
        const QRectF circle(left, y + (firstLine - numberSize) / 2, numberSize, numberSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::withOpacity(secondary, 0.15));
        painter.drawEllipse(circle);
        // Fonts and pens are set again for each hint because number and text alternate on one
        // painter.
        painter.setFont(number);
        painter.setPen(Color::primaryLabel.resolved(colours));
        painter.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        painter.setFont(hintFont());
        painter.setPen(secondary);
        hint.draw(painter, QPointF(left + numberSize + numberGap, y));
        // Must match the row height in layoutFor, or the hints drift away from the measured
        // height.
        y += std::max(numberSize, hint.size().height()) + hintSpacing;
    }
}

} // namespace stelvane
