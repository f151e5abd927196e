#include "app/ui_kit/DestructiveButton.h"

#include "shared/Color.h"

#include <QEvent>

namespace stelvane {

DestructiveButton::DestructiveButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    followScheme();
}

void DestructiveButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        followScheme();
    }
}

void DestructiveButton::followScheme()
{
    // Setting the palette only on a difference ends the palette-change round it starts.
    const QColor resolved = Color::destructiveRed.resolved(palette());
    if (palette().color(QPalette::ButtonText) != resolved) {
        QPalette own = palette();
        own.setColor(QPalette::ButtonText, resolved);
        setPalette(own);
    }
}

} // namespace stelvane
