#pragma once

#include <QPointer>
#include <QWidget>

namespace stelvane {

// A popover: a frameless popup window on the material background with a hairline border,
// placed below the control that opens it and closing on any press outside it. It is hidden,
// not deleted, when it closes, unless its owner asks for WA_DeleteOnClose.
class KitPopup : public QWidget {
    Q_OBJECT
public:
    // `anchor` is the control that opens it: a press on it closes the popup without reopening.
    explicit KitPopup(QWidget* anchor);

    QWidget* anchor() const { return m_anchor; }
    // Below the anchor, centred on it and kept on its screen; above it when there is no room
    // beneath.
    void showBelowAnchor();

    // The background and border for a popup occupying `rect`.
    void paint(QPainter* painter, const QRect& rect) const;

Q_SIGNALS:
    // It was hidden, however that happened.
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_anchor;
};

// Where a popup of `size` goes below `anchor` (global coordinates) within `available`.
QPoint kitPopupPosition(const QRect& anchor, QSize size, const QRect& available);

} // namespace stelvane
