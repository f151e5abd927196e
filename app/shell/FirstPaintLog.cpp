#include "app/shell/FirstPaintLog.h"

#include "app/foundation/Logging.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace stelvane {

namespace {

// Watches the application's events rather than the window's own, since the window's children
// may cover it so that it never receives a paint of its own.
class FirstPaintWatcher final : public QObject {
public:
    explicit FirstPaintWatcher(QWidget& window)
        : QObject(&window)
        , m_window(&window)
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
            [window = QPointer<QWidget>(m_window)] {
                if (window) {
                    qCInfo(lcApp).noquote() << "Main window painted:" << window->windowTitle();
                }
            },
            Qt::QueuedConnection);
        deleteLater();
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void logFirstPaint(QWidget& window)
{
    new FirstPaintWatcher(window);
}

} // namespace stelvane
