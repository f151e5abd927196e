#include "app/shell/FirstPaintLog.h"

#include "app/foundation/Logging.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace stelvane {

namespace {

// Watches the application's events rather than the window's own, since the window's children
// may cover it so that it never receives a paint of its own.
class FirstPaintWatcher final : public QObject {
public:
    FirstPaintWatcher(QWidget& window, std::function<void()> then)
        : QObject(&window)
        , m_window(&window)
        , m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != m_window) {
            return false;
        }
        qApp->removeEventFilter(this);
        // Queued: the line follows the whole paint pass, not just this widget's part of it.
        QMetaObject::invokeMethod(
            qApp,
            [window = QPointer<QWidget>(m_window), then = std::move(m_then)] {
                if (!window) {
                    return;
                }
                qCInfo(lcApp).noquote() << "Main window painted:" << window->windowTitle();
                if (then) {
                    then();
                }
            },
            Qt::QueuedConnection);
        deleteLater();
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_then;
};

} // namespace

void logFirstPaint(QWidget& window, std::function<void()> then)
{
    new FirstPaintWatcher(window, std::move(then));
}

} // namespace stelvane
