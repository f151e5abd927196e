#include "app/ui_kit/KitText.h"

#include <QTextDocument>

namespace stelvane {

QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString shortcutText(const QKeySequence& shortcut)
{
    return shortcut.toString(QKeySequence::NativeText);
}

} // namespace stelvane
