/*
 * Builds the texts of the history list and its empty state from the model's values, so that
 * painting and accessibility can share them.
 */
#include "app/screens/history/HistoryRowTexts.h"

#include "app/model/DailyPostureSummary.h"
#include "app/model/DurationFormat.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/ui_kit/KitText.h"

#include <QKeySequence>

namespace stelvane {

QString historyDayLine(const DailyPostureSummary& summary)
{
    // Only exactly 1 is singular; 0 reads "0 sessions".
    const QString noun = summary.sessionCount == 1 ? QStringLiteral("session") : QStringLiteral("sessions");
    // Noun and duration go into one arg call, so neither is searched for place markers. The last
    // percent sign has no digit after it and stays as text.
    return QStringLiteral("%1 %2 \u00B7 %3 \u00B7 %4%")
        .arg(summary.sessionCount)
        .arg(noun, formatDuration(summary.totalMonitoredTime))
        .arg(summary.score());
}

HistorySessionRowTexts historySessionRowTexts(const PostureSession& session, const HistoryViewModel& history)
{
    return {
        .score = session.score(),
        .time = history.sessionTimeRangeText(session),
        .duration = formatDuration(session.totalDuration()),
        .nudges = QString::number(session.warningCount),
        .addedLoad = history.sessionAddedLoadText(session),
    };
}

// The order counts, since HistoryEmptyState numbers the hints by position.
QStringList historyEmptyHints(const HeadMotionOrigin& origin)
{
    // Built from the key sequence because Qt maps Qt::CTRL to the Command key on macOS.
    const QString calibrate = shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    return {
        origin.connectHint(),
        QStringLiteral("Calibrate your neutral posture \u2014 %1, or the Calibrate button on Today.").arg(calibrate),
        QStringLiteral("Press Start. Every finished session lands here, grouped by day."),
    };
}

} // namespace stelvane
