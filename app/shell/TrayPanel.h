#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace stelvane {

// The panel that drops from the menu-bar label, wherever the label is: the tray icon or, with
// no tray, the main window's toolbar button. A `Qt::Popup` holding the panel slot, made on the
// first opening and deleted when it closes. Main thread only.
class TrayPanel {
public:
    // Builds the panel's content; none leaves the placeholder.
    using Factory = std::function<QWidget*()>;

    explicit TrayPanel(Factory factory);
    ~TrayPanel();
    TrayPanel(const TrayPanel&) = delete;
    TrayPanel& operator=(const TrayPanel&) = delete;

    // The panel while it exists.
    QWidget* widget() const { return m_panel; }

    // Opens the panel under `anchor` (global coordinates; an invalid one stands for the pointer),
    // or closes it when it is open.
    void toggle(const QRect& anchor);

private:
    void open(const QRect& anchor);

    Factory m_factory;
    QPointer<QWidget> m_panel;
};

} // namespace stelvane
