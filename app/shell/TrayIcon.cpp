/*
 * Works out where the panel goes and connects the tray icon to its menu and panel. A click on the
 * icon reaches togglePanel, which hands the icon's geometry to TrayPanel; that in turn calls
 * trayPanelPosition.
 */
#include "app/shell/TrayIcon.h"

#include "app/shell/MenuCommands.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/Color.h"

#include <QApplication>

#include <algorithm>

namespace stelvane {

namespace {

constexpr int panelGap = 4;

QIcon trayIconImage(const KitEnvironment& kit)
{
    // Drawn in the palette's text colour until the menu-bar label draws its own.
    const QColor ink = Color::primaryLabel.resolved(QApplication::palette());
    QIcon icon;
    // Each size is rendered separately, so the icon has a sharp image at common tray sizes without
    // scaling one pixmap.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(kit.symbols().pixmap(QStringLiteral("figure.seated.side"), size, ink, 1.0));
    }
    return icon;
}

} // namespace

QPoint trayPanelPosition(const QRect& iconGeometry, const QPoint& pointer, const QSize& panel, const QRect& available)
{
    const QRect anchor = iconGeometry.isValid() ? iconGeometry : QRect(pointer, QSize(1, 1));
    int x = anchor.center().x() - panel.width() / 2;
    int y = anchor.bottom() + 1 + panelGap;
    // QRect's bottom() is the last row inside, hence the + 1. For an icon at (1800, 1050) of 24 by
    // 24, a 300 by 400 panel and a 1920 by 1080 area, y starts at 1078; 1478 exceeds 1080, so y
    // becomes 1050 - 4 - 400 = 646, and x is clamped from 1661 to 1620.
    if (y + panel.height() > available.bottom() + 1) {
        y = anchor.top() - panelGap - panel.height();
    }
    // The inner max keeps the upper bound from falling below the lower, which std::clamp doesn't
    // allow. A panel larger than the area lines up with its left or top edge.
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - panel.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - panel.height()));
    return {x, y};
}

TrayIcon::TrayIcon(const KitEnvironment& kit, const MenuCommands& commands, PanelFactory panel, QObject* parent)
    : QObject(parent)
    , m_kit(kit)
    , m_panel(std::move(panel))
{
    commands.populateTrayMenu(m_menu);
    m_icon.setIcon(trayIconImage(m_kit));
    m_icon.setToolTip(QStringLiteral("Stelvane"));
    // The icon doesn't take ownership of the menu. m_menu is declared before m_icon, so it is
    // destroyed after it.
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            togglePanel();
        }
    });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::show()
{
    m_icon.show();
}

void TrayIcon::togglePanel()
{
    m_panel.toggle(m_icon.geometry());
}

} // namespace stelvane
