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
    // Only the active and inactive groups turn red: the disabled group keeps inheriting the
    // scheme's disabled text, so a button that cannot act does not look as if it could.
    // Setting the palette only on a difference ends the palette-change round it starts.
    const QColor resolved = Color::destructiveRed.resolved(palette());
    QPalette own = palette();
    bool changed = false;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        if (own.color(group, QPalette::ButtonText) != resolved) {
            own.setColor(group, QPalette::ButtonText, resolved);
            changed = true;
        }
    }
    if (changed) {
        setPalette(own);
    }
}

} // namespace stelvane
