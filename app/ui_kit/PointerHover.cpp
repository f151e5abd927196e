/*
 * Counts a visible widget as hovered when it or a descendant is topmost under the cursor, so
 * covered widgets do not qualify.
 */
#include "app/ui_kit/PointerHover.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace stelvane {

bool pointerIsOver(const QWidget& widget)
{
    if (!widget.isVisible()) {
        return false;
    }
    const QWidget* top = QApplication::widgetAt(QCursor::pos());
    return top && (top == &widget || widget.isAncestorOf(top));
}

} // namespace stelvane
