#include "app/ui_kit/KitText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace stelvane {

QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString shortcutText(const QKeySequence& shortcut)
{
    return shortcut.toString(QKeySequence::NativeText);
}

QFont shrunkToFit(const QFont& font, const QString& text, qreal width, qreal minimumScale)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (!(natural > width) || !(natural > 0)) {
        return font;
    }
    const qreal scale = std::clamp(width / natural, std::clamp<qreal>(minimumScale, 0, 1), 1.0);
    QFont shrunk = font;
    shrunk.setPointSizeF(font.pointSizeF() * scale);
    // Font sizes are not exactly linear in their advance: step down until it fits or the floor.
    while (QFontMetricsF(shrunk).horizontalAdvance(text) > width
        && shrunk.pointSizeF() * 0.98 >= font.pointSizeF() * minimumScale) {
        shrunk.setPointSizeF(shrunk.pointSizeF() * 0.98);
    }
    return shrunk;
}

WrappedText::WrappedText(const QString& text, const QFont& font, qreal width)
    : m_layout(std::make_shared<QTextLayout>(text, font))
{
    const qreal lineWidth = std::max<qreal>(width, 0);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    qreal height = 0;
    qreal widest = lineWidth;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    m_layout->endLayout();
    m_size = QSizeF(widest, height);
}

int WrappedText::lineCount() const
{
    return m_layout ? m_layout->lineCount() : 0;
}

void WrappedText::draw(QPainter& painter, QPointF topLeft) const
{
    if (m_layout) {
        m_layout->draw(&painter, topLeft);
    }
}

} // namespace stelvane
