/*
 * Lays out and paints a symbol followed by wrapped text. `symbolTextLayout` does the geometry from
 * text, font and width alone, and both `heightForWidth` and `paint` call it, so the height a
 * layout reserves matches what is drawn at that width. The result isn't cached, so a content
 * change just has to ask for new geometry and a repaint.
 */
#include "app/screens/calibration/SymbolTextLabel.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace stelvane {

namespace {

// Between the symbol and the text, as a share of the line height.
constexpr qreal gapShare = 0.3;

} // namespace

SymbolTextLayout symbolTextLayout(const QString& text, const QFont& font, qreal width)
{
    const qreal line = QFontMetricsF(font).height();
    const qreal gap = line * gapShare;
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // Kept at 1 or more, so a width narrower than the symbol and gap still leaves the text
    // something to wrap in.
    const qreal room = std::max<qreal>(width - line - gap, 1);
    SymbolTextLayout layout;
    // One line takes its own width, so the group centres as a whole; more lines take the room.
    layout.text = WrappedText(text, font, std::min(natural + 1, room), Qt::AlignHCenter);
    const QSizeF textSize = layout.text.size();
    // With a line height of 20, a width of 200 and text 74 wide, the gap is 6 and the group 100,
    // so the symbol starts at 50 and the text at 76.
    const qreal groupWidth = line + gap + textSize.width();
    // A group wider than the box starts at the left edge instead of at a negative offset, and the
    // size below then reports the group's width.
    const qreal left = std::max<qreal>((width - groupWidth) / 2, 0);
    layout.symbol = QRectF(left, 0, line, line);
    layout.textOrigin = QPointF(left + line + gap, 0);
    layout.size = QSizeF(std::max(width, groupWidth), std::max(line, textSize.height()));
    return layout;
}

SymbolTextLabel::SymbolTextLabel(const KitEnvironment& kit, QFont font, DynamicColor color, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_font(std::move(font))
    , m_color(color)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Accessibility::describe(*this, {}, QAccessible::StaticText);
}

void SymbolTextLabel::setContent(const QString& symbol, const QString& text)
{
    if (m_symbol == symbol && m_text == text) {
        return;
    }
    m_symbol = symbol;
    m_text = text;
    Accessibility::describe(*this, {.name = m_text}, QAccessible::StaticText);
    updateGeometry();
    update();
}

int SymbolTextLabel::heightForWidth(int width) const
{
    return coveringPixels(symbolTextLayout(m_text, m_font, std::max(width, 1)).size.height());
}

QSize SymbolTextLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // The 2 covers the spare 1 that `symbolTextLayout` adds to a single line and leaves 1 over, so
    // the text stays on one line at this width.
    const qreal natural = metrics.height() * (1 + gapShare) + metrics.horizontalAdvance(m_text) + 2;
    return QSize(coveringPixels(natural), heightForWidth(coveringPixels(natural)));
}

QSize SymbolTextLabel::minimumSizeHint() const
{
    // A width of 0 lets a layout squeeze the label, which then wraps.
    return QSize(0, coveringPixels(QFontMetricsF(m_font).height()));
}

void SymbolTextLabel::paint(QPainter* painter, const QRect& rect) const
{
    const SymbolTextLayout layout = symbolTextLayout(m_text, m_font, rect.width());
    const QColor color = m_color.resolved(palette());
    m_kit.symbols().paint(*painter, layout.symbol.translated(rect.topLeft()), m_symbol, color);
    painter->setPen(color);
    layout.text.draw(*painter, layout.textOrigin + rect.topLeft());
}

void SymbolTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(&painter, rect());
}

} // namespace stelvane
