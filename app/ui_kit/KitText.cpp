/*
 * Fits text to a width by measuring it with the font it will be drawn in. A single line is shrunk
 * step by step and elided only once the smallest size is reached. A paragraph is laid out in its
 * constructor, and a line limit that cuts text triggers a second layout of the shortened text.
 * Size, line count and drawing then all read that finished layout, so nothing is broken into lines
 * again at paint time.
 */
#include "app/ui_kit/KitText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace stelvane {

QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString shortcutText(const QKeySequence& shortcut)
{
    return shortcut.toString(QKeySequence::NativeText);
}

FittedText fitToWidth(const QString& text, const QFont& font, qreal width, qreal minimumScale)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // The negated comparisons also catch NaN, so a NaN width returns the text unchanged, and an
    // empty text never reaches the division below.
    if (!(natural > width) || !(natural > 0)) {
        return {.font = font, .scale = 1, .text = text};
    }
    // Clamping would let NaN through, so a NaN minimum counts as 1, meaning no shrinking at all.
    const qreal smallest = std::isnan(minimumScale) ? 1.0 : std::clamp<qreal>(minimumScale, 0.01, 1);
    const auto sized = [&font](qreal scale) {
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * scale);
        return scaled;
    };
    const auto fits = [&text, width](const QFont& candidate) {
        return !(QFontMetricsF(candidate).horizontalAdvance(text) > width);
    };
    // Advances are not exactly proportional to the size: start from the proportion, then step
    // down until the text fits or the floor is reached.
    qreal scale = std::clamp(width / natural, smallest, 1.0);
    QFont shrunk = sized(scale);
    // With a text 100 wide, a width of 80 and a floor of 0.5, the scale starts at 0.8 and goes to
    // 0.784 if that is still too wide.
    while (!fits(shrunk) && scale * 0.98 >= smallest) {
        scale *= 0.98;
        shrunk = sized(scale);
    }
    // The loop may stop just above the floor: at 0.76 with a floor of 0.75, the next step would be
    // 0.7448. The floor itself is tried below, where eliding returns the text whole if it fits.
    if (fits(shrunk)) {
        return {.font = shrunk, .scale = scale, .text = text};
    }
    shrunk = sized(smallest);
    return {.font = shrunk,
        .scale = smallest,
        .text = QFontMetricsF(shrunk).elidedText(text, Qt::ElideRight, std::max<qreal>(width, 0))};
}

WrappedText::WrappedText(const QString& text, const QFont& font, qreal width, Qt::Alignment alignment)
    : WrappedText(text, font, width, alignment, 0)
{
}

WrappedText::WrappedText(const QString& text, const QFont& font, qreal width, Qt::Alignment alignment, int maximumLines)
    : m_layout(std::make_shared<QTextLayout>(text, font))
{
    const qreal lineWidth = std::max<qreal>(width, 0);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment & Qt::AlignHorizontal_Mask);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    const auto layOut = [this, lineWidth, maximumLines] {
        m_layout->beginLayout();
        qreal height = 0;
        qreal widest = lineWidth;
        bool cut = false;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, height));
            height += line.height();
            // A single character can be wider than the line, so the reported width may exceed the
            // one given.
            widest = std::max(widest, line.naturalTextWidth());
            // Text that ends exactly on the last allowed line is not cut. A limit of zero or less
            // means no limit.
            if (maximumLines > 0 && m_layout->lineCount() == maximumLines
                && line.textStart() + line.textLength() < m_layout->text().size()) {
                cut = true;
                break;
            }
        }
        m_layout->endLayout();
        m_size = QSizeF(widest, height);
        return cut;
    };
    if (!layOut()) {
        return;
    }
    // The text up to the last line that fits, then that line's rest cut at the width with an
    // ellipsis, laid out again so what is drawn is what was measured.
    const QTextLine last = m_layout->lineAt(maximumLines - 1);
    // Both pieces are copied out before setText replaces the text that this line's position refers
    // to.
    const QString kept = text.left(last.textStart());
    const QString rest = text.mid(last.textStart()).simplified();
    // A point to spare, so the shortened line cannot wrap again.
    const QString ending = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, std::max<qreal>(lineWidth - 1, 0));
    m_layout->setText(kept + ending);
    layOut();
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
