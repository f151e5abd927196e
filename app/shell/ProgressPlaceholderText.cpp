/*
 * Builds the text as a list of strings read from the view model at the moment of the call, so a
 * later change to the model shows only after another call.
 */
#include "app/shell/ProgressPlaceholderText.h"

#include "app/screen_models/ProgressViewModel.h"

#include <QStringList>

namespace stelvane {

QString progressPlaceholderText(const ProgressViewModel& progress)
{
    return QStringList{
        progress.levelTitle(),
        progress.xpText(),
        QStringLiteral("Check-in: ") + progress.checkInGoalText(),
        QStringLiteral("Upright: ") + progress.uprightGoalText(),
        QStringLiteral("Resets: ") + progress.resetsGoalText(),
        progress.goalsSummaryText(),
    }
        .join(QLatin1Char('\n'));
}

} // namespace stelvane
