#pragma once

#include "app/shell/TrayPanel.h"

#include <QMenu>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace stelvane {

class KitEnvironment;
class MenuCommands;

// Where the panel opens: under the anchor, centred on it, kept inside `available`, and above
// the anchor when there is no room below (a tray at the bottom of the screen). The anchor is
// the icon's geometry when the tray host reports one; StatusNotifierItem hosts never do, and
// the pointer, where the click was, stands in.
QPoint trayPanelPosition(const QRect& iconGeometry, const QPoint& pointer, const QSize& panel, const QRect& available);

// The tray icon: the "figure.seated.side" symbol, a context menu with the app's commands (some
// hosts show only that menu), and on activation the panel as a popup. Make it only once a tray
// host exists. Main thread only.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // Builds the panel's content; none leaves the placeholder.
    using PanelFactory = TrayPanel::Factory;

    // `kit` and `commands` must outlive the icon.
    TrayIcon(const KitEnvironment& kit, const MenuCommands& commands, PanelFactory panel, QObject* parent = nullptr);
    ~TrayIcon() override;

    QMenu& menu() { return m_menu; }
    QSystemTrayIcon& icon() { return m_icon; }
    // The panel while it is open.
    QWidget* panel() const { return m_panel.widget(); }

    void show();
    // Opens the panel, or closes it when it is open.
    void togglePanel();

private:
    const KitEnvironment& m_kit;
    TrayPanel m_panel;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace stelvane
