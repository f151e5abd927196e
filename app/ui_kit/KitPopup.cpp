#include "app/ui_kit/KitPopup.h"

#include "shared/Color.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace stelvane {

namespace {

constexpr int popupGap = 4;

} // namespace

QPoint kitPopupPosition(const QRect& anchor, QSize size, const QRect& available)
{
    QPoint position(anchor.center().x() - size.width() / 2, anchor.bottom() + 1 + popupGap);
    if (available.isValid()) {
        position.setX(std::clamp(
            position.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
        if (position.y() + size.height() > available.bottom() + 1) {
            position.setY(std::max(available.top(), anchor.top() - popupGap - size.height()));
        }
    }
    return position;
}

KitPopup::KitPopup(QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_anchor(anchor)
{
    // The popup takes the palette of the window it opens from.
    setAttribute(Qt::WA_WindowPropagation);
}

void KitPopup::showBelowAnchor()
{
    if (m_anchor) {
        const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        const QScreen* screen = m_anchor->screen();
        move(kitPopupPosition(anchor, size(), screen ? screen->availableGeometry() : QRect()));
    }
    show();
}

void KitPopup::paint(QPainter* painter, const QRect& rect) const
{
    const QPalette& colours = palette();
    painter->save();
    painter->fillRect(rect, Color::materialBackground.resolved(colours));
    painter->setPen(QPen(Color::separator.resolved(colours), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

void KitPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void KitPopup::mousePressEvent(QMouseEvent* event)
{
    // A press on the control that opened the popup closes it like any press outside, and is
    // not handed on to the control, whose click would open it again at once.
    if (m_anchor) {
        const QPoint global = event->globalPosition().toPoint();
        if (QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size()).contains(global)) {
            setAttribute(Qt::WA_NoMouseReplay);
        }
    }
    QWidget::mousePressEvent(event);
}

void KitPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT dismissed();
}

} // namespace stelvane
