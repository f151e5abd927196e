/*
 * Sizes, places and shows a scene's window around its screen slot. Only the first `present`
 * computes a size and position; later calls keep what the user has set since and just show and
 * raise the window.
 */
#include "app/shell/SceneWindow.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace stelvane {

QSize fittedWindowSize(QSize wanted, QSize minimum, const QRect& available, const QMargins& frame)
{
    const QSize room = available.marginsRemoved(frame).size();
    // The minimum is applied last, so it wins over the room. With 800 by 600 wanted, room for 700
    // by 400 and a minimum of 460 by 440, the result is 700 by 440.
    return wanted.boundedTo(room).expandedTo(minimum);
}

SceneWindow::SceneWindow(const SceneLayout& layout, const QString& screenName, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_layout(layout)
    , m_slot(new ScreenSlot(screenName))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(layout.title);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_slot);
    // Without a minimum of its own the window is never smaller than its content asks.
    if (!layout.minimumSize.isEmpty()) {
        setMinimumSize(layout.minimumSize);
    }
}

void SceneWindow::present()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    present(screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size()));
}

void SceneWindow::present(const QRect& available)
{
    if (!m_placed) {
        m_placed = true;
        if (QLayout* box = layout()) {
            // Brings the layout up to date, so the size hints read below count the screen now in
            // the slot.
            box->activate();
        }
        const QSize wanted = m_layout.defaultSize ? *m_layout.defaultSize : sizeHint();
        const QMargins frame = frameAllowance();
        resize(fittedWindowSize(wanted.expandedTo(minimumSizeHint()), minimumSize(), available, frame));
        if (m_layout.centred) {
            // `move` positions the frame's corner rather than the content's, so the rectangle
            // being centred includes the frame.
            QRect placed(QPoint(0, 0), size().grownBy(frame));
            placed.moveCenter(available.center());
            move(placed.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

QMargins SceneWindow::frameAllowance() const
{
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom());
    return frame.isNull() ? QMargins(0, titleBarAllowance, 0, 0) : frame;
}

} // namespace stelvane
