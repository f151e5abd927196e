/*
 * Joins the view model's title, status message and today's score into three lines, read at the
 * moment of the call.
 */
#include "app/shell/StatusPlaceholderText.h"

#include "app/screen_models/MenuBarViewModel.h"

#include <QStringList>

namespace stelvane {

QString panelPlaceholderText(const MenuBarViewModel& menuBar)
{
    return QStringList{menuBar.title(), menuBar.statusMessage(), QStringLiteral("Today: ") + menuBar.todayScoreText()}
        .join(QLatin1Char('\n'));
}

} // namespace stelvane
