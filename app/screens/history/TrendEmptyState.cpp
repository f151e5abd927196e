/*
 * Draws a symbol with a wrapped line of text beside it, both centred vertically as one block.
 * Measuring and painting wrap the text through the same helper, so the height given to the layout
 * matches what is drawn at that width.
 */
#include "app/screens/history/TrendEmptyState.h"

#include "app/screens/history/TrendCardTexts.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitText.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr int minimumTextWidth = 120;

qreal symbolSize()
{
    return TypeRamp::designSize(TextStyle::title2);
}

QFont textFont()
{
    return TypeRamp::font(TextStyle::callout);
}

WrappedText wrapped(int width)
{
    // The text gets what the symbol and the gap leave: with a symbol of 22, a width of 480 leaves
    // 446. The floor of 120 keeps the column usable when a layout asks about a very small width.
    const qreal column = std::max<qreal>(width - symbolSize() - TrendEmptyState::spacing, minimumTextWidth);
    return WrappedText(trendEmptyRangeText(), textFont(), column);
}

} // namespace

TrendEmptyState::TrendEmptyState(const KitEnvironment& kit, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Accessibility::describe(*this, {.name = trendEmptyRangeText(), .value = {}, .hint = {}}, QAccessible::StaticText);
}

QString TrendEmptyState::text() const
{
    return trendEmptyRangeText();
}

int TrendEmptyState::heightForWidth(int width) const
{
    const qreal content = std::max(symbolSize(), wrapped(width).size().height());
    // Rounded up so that a fractional text height never loses its last row of pixels.
    return static_cast<int>(std::ceil(content)) + 2 * verticalPadding;
}

QSize TrendEmptyState::sizeHint() const
{
    const int width = 480;
    return QSize(width, heightForWidth(width));
}

QSize TrendEmptyState::minimumSizeHint() const
{
    // The narrowest width that still gives the text its minimum column; the height is the one that
    // wrapping there needs.
    const int width = static_cast<int>(symbolSize()) + spacing + minimumTextWidth;
    return QSize(width, heightForWidth(width));
}

void TrendEmptyState::paint(QPainter* painter, const QRect& rect) const
{
    const QColor ink = Color::secondaryLabel.resolved(palette());
    const WrappedText text = wrapped(rect.width());
    const qreal content = std::max(symbolSize(), text.size().height());
    // The taller of symbol and text sets the block's height, and each is centred within it. A
    // block of 40 in a rectangle of 60 starts 10 below the top.
    const qreal top = rect.top() + (rect.height() - content) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF symbol(rect.left(), top + (content - symbolSize()) / 2, symbolSize(), symbolSize());
    m_kit.symbols().paint(*painter, symbol, QStringLiteral("chart.bar.xaxis"), ink);
    painter->setPen(ink);
    painter->setFont(textFont());
    text.draw(*painter, QPointF(symbol.right() + spacing, top + (content - text.size().height()) / 2));
    painter->restore();
}

void TrendEmptyState::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
