/*
 * Paints a symbol in the middle of a fixed frame, over a disc if one is set. The setters store
 * their value and request a repaint, and paintEvent passes the widget's rectangle to paint, which
 * can also draw with another painter. Colours are resolved against the palette while painting, so
 * none is stored resolved.
 */
#include "app/screens/history/SymbolMark.h"

#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace stelvane {

SymbolMark::SymbolMark(const KitEnvironment& kit, QSize frame, qreal symbolSize, DynamicColor color, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_frame(frame)
    , m_symbolSize(symbolSize)
    , m_color(color)
{
    setFixedSize(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
}

SymbolMark* SymbolMark::cardLeading(const KitEnvironment& kit, DynamicColor color)
{
    constexpr int width = 32;
    // Measured from the title-2 font, so the frame is as high as a line of that text beside it.
    const int height = coveringPixels(QFontMetricsF(TypeRamp::font(TextStyle::title2)).height());
    return new SymbolMark(kit, QSize(width, height), TypeRamp::designSize(TextStyle::title2), color);
}

void SymbolMark::setSymbol(const QString& symbol)
{
    if (m_symbol != symbol) {
        m_symbol = symbol;
        update();
    }
}

void SymbolMark::setSymbolSize(qreal size)
{
    // Changes the drawn size only; the frame, and with it the layout, stays as constructed.
    if (m_symbolSize != size) {
        m_symbolSize = size;
        update();
    }
}

void SymbolMark::setColor(DynamicColor color)
{
    if (m_color != color) {
        m_color = color;
        update();
    }
}

void SymbolMark::setDisc(std::optional<SymbolMarkDisc> disc)
{
    if (m_disc != disc) {
        m_disc = disc;
        update();
    }
}

void SymbolMark::paint(QPainter* painter, const QRect& rect) const
{
    // The painter may be the caller's, so the pen, brush and hint set below are undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect);
    if (m_disc) {
        const qreal diameter = std::min(box.width(), box.height());
        QColor fill = m_disc->color.resolved(palette());
        // Multiplies the colour's own alpha: 0.5 with an opacity of 0.1 is painted at 0.05.
        fill.setAlphaF(static_cast<float>(fill.alphaF() * m_disc->opacity));
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        // In a frame 40 wide and 32 high the disc is 32 across and starts 4 from the left.
        painter->drawEllipse(
            QRectF(0, 0, diameter, diameter).translated(box.center() - QPointF(diameter, diameter) / 2));
    }
    if (!m_symbol.isEmpty()) {
        const QPointF corner = box.center() - QPointF(m_symbolSize, m_symbolSize) / 2;
        painter->drawPixmap(corner,
            m_kit.symbols().pixmap(m_symbol, m_symbolSize, m_color.resolved(palette()), painterPixelRatio(*painter)));
    }
    painter->restore();
}

void SymbolMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
