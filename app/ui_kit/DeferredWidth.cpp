/*
 * Filters one widget's resize events and posts each changed width to a callback through the event
 * queue.
 */
#include "app/ui_kit/DeferredWidth.h"

#include <QEvent>
#include <QWidget>

namespace stelvane {

DeferredWidth::DeferredWidth(QWidget& watched, std::function<void(qreal)> onWidth)
    : QObject(&watched)
    , m_watched(watched)
    , m_onWidth(std::move(onWidth))
{
    watched.installEventFilter(this);
}

bool DeferredWidth::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_watched && event->type() == QEvent::Resize) {
        const qreal width = m_watched.width();
        if (width != m_reported) {
            m_reported = width;
            // The width is captured at the resize, so two changes in one turn give two calls, each
            // with its own value.
            QMetaObject::invokeMethod(this, [this, width] { m_onWidth(width); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace stelvane
