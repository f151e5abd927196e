/*
 * Shows one child either as itself, at full opacity, or as a picture the row paints in the child's
 * place. Both setters bound their input and repaint only when the bounded value changes; place()
 * turns the offset into the child's geometry, and the painted picture takes its position from
 * there. Size questions are passed on to the child.
 */
#include "app/screens/monitoring/RisingRow.h"

#include "app/ui_kit/KitGeometry.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace stelvane {

RisingRow::RisingRow(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    m_content->setParent(this);
    setSizePolicy(m_content->sizePolicy());
}

void RisingRow::setOpacity(qreal opacity)
{
    // A value that is not finite counts as 1, so the content stays visible; 1.3 also becomes 1.
    const qreal bounded = std::isfinite(opacity) ? std::clamp<qreal>(opacity, 0, 1) : 1;
    if (m_opacity != bounded) {
        m_opacity = bounded;
        m_content->setVisible(m_opacity >= 1);
        update();
    }
}

void RisingRow::setOffset(qreal offset)
{
    const qreal bounded = std::isfinite(offset) ? offset : 0;
    if (m_offset != bounded) {
        m_offset = bounded;
        place();
        update();
    }
}

QSize RisingRow::sizeHint() const
{
    return m_content->sizeHint();
}

QSize RisingRow::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

bool RisingRow::hasHeightForWidth() const
{
    return m_content->hasHeightForWidth();
}

int RisingRow::heightForWidth(int width) const
{
    return m_content->heightForWidth(width);
}

bool RisingRow::event(QEvent* event)
{
    // The content asks for a new size through its parent, which has no layout to take it.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QWidget::event(event);
}

void RisingRow::paintEvent(QPaintEvent*)
{
    if (m_opacity >= 1 || m_opacity <= 0) {
        return;
    }
    const qreal ratio = std::max<qreal>(devicePixelRatioF(), 1);
    QPixmap picture(coveringSize(QSizeF(m_content->size()) * ratio));
    // The picture is sized in device pixels; without this, at a ratio of 2 it would be drawn twice
    // as large.
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Drawing only the children, without the window background, keeps the picture's empty parts
    // transparent.
    m_content->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(m_content->pos(), picture);
}

void RisingRow::resizeEvent(QResizeEvent* event)
{
    place();
    QWidget::resizeEvent(event);
}

void RisingRow::place()
{
    m_content->setGeometry(0, static_cast<int>(std::lround(m_offset)), width(), height());
}

} // namespace stelvane
