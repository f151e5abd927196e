/*
 * Creates the popup when it is needed, places it by the anchor and closes it on the next toggle.
 * The widget deletes itself on closing, and the QPointer then turns null, which makes a later
 * opening build fresh content.
 */
#include "app/shell/TrayPanel.h"

#include "app/shell/ScreenSlot.h"
#include "app/shell/TrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace stelvane {

TrayPanel::TrayPanel(Factory factory)
    : m_factory(std::move(factory))
{
}

TrayPanel::~TrayPanel()
{
    // Does nothing when the panel has already deleted itself, since the pointer is null by then.
    delete m_panel;
}

void TrayPanel::toggle(const QRect& anchor)
{
    if (m_panel && m_panel->isVisible()) {
        m_panel->close();
        return;
    }
    open(anchor);
}

void TrayPanel::open(const QRect& anchor)
{
    if (!m_panel) {
        auto* panel = new QWidget(nullptr, Qt::Popup);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setObjectName(QStringLiteral("trayPanel"));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* slot = new ScreenSlot(QStringLiteral("Stelvane"));
        slot->setScreen(m_factory ? m_factory() : nullptr);
        layout->addWidget(slot);
        // The position below is computed from the panel's size, so the size has to be settled
        // before the first show.
        panel->adjustSize();
        m_panel = panel;
    }
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(anchor.isValid() ? anchor.center() : pointer);
    // screenAt finds nothing for a point outside every screen. With no primary screen either, an
    // area of the panel's own size at the origin stands in.
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), m_panel->size());
    m_panel->move(trayPanelPosition(anchor, pointer, m_panel->size(), available));
    m_panel->show();
    m_panel->activateWindow();
}

} // namespace stelvane
