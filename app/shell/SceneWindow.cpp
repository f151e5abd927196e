#include "app/shell/SceneWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace stelvane {

void centreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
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
    if (!m_placed) {
        m_placed = true;
        if (m_layout.defaultSize) {
            resize(m_layout.defaultSize->expandedTo(minimumSizeHint()));
        } else {
            adjustSize();
        }
        if (m_layout.centred) {
            centreOnScreen(*this);
        }
    }
    show();
    raise();
    activateWindow();
}

} // namespace stelvane
