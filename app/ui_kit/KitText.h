#pragma once

#include <QKeySequence>
#include <QString>

namespace stelvane {

// A tooltip that shows `text` literally. Qt renders a tooltip that looks like markup as rich
// text, so such a text is escaped; anything else is left as it is.
QString plainToolTip(const QString& text);

// A shortcut as the desktop writes it ("Ctrl+,"), never as glyphs.
QString shortcutText(const QKeySequence& shortcut);

} // namespace stelvane
