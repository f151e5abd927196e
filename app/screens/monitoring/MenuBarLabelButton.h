#pragma once

#include "app/screens/monitoring/MenuBarLabel.h"

#include <QAbstractButton>

namespace stelvane {

class KitEnvironment;
class MenuBarViewModel;

// The menu-bar label as a toolbar button, for desktops without a tray: the status symbol and,
// while the head is down, the tilt beside it, named for assistive technology by the spoken
// title. It only asks: its host opens the panel beneath it on panelRequested. Main thread
// only; the model and the kit must outlive it.
class MenuBarLabelButton : public QAbstractButton {
    Q_OBJECT
public:
    MenuBarLabelButton(const MenuBarViewModel& model, const KitEnvironment& kit, QWidget* parent = nullptr);

    const MenuBarLabel& label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void paint(QPainter* painter, const QRect& rect) const;
    // The symbol and tilt of `label` in `ink`, centred in `rect` (no wider than the padding
    // allows for).
    static void paintLabel(QPainter& painter, const QRectF& rect, const MenuBarLabel& label,
        const SymbolRegistry& symbols, const QColor& ink);

Q_SIGNALS:
    void panelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();

    const MenuBarViewModel& m_model;
    const KitEnvironment& m_kit;
    MenuBarLabel m_label;
    bool m_pointerInside = false;
};

} // namespace stelvane
