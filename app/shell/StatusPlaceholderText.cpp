#include "app/shell/StatusPlaceholderText.h"

#include "app/screen_models/DashboardViewModel.h"
#include "app/screen_models/MenuBarViewModel.h"

#include <QStringList>

namespace stelvane {

namespace {

QString percentOrDash(std::optional<int> score)
{
    return score ? QStringLiteral("%1%").arg(*score) : QStringLiteral("\u2014");
}

} // namespace

QString todayPlaceholderText(const DashboardViewModel& dashboard)
{
    QStringList lines;
    if (const auto reason = dashboard.startBlockedReason()) {
        lines.append(*reason);
    }
    lines.append(QStringLiteral("Today's score: ") + percentOrDash(dashboard.todayScore()));
    lines.append(QStringLiteral("Weekly score: %1 (%2)")
            .arg(percentOrDash(dashboard.thisWeekScore()), dashboard.weekComparisonCaption()));
    for (const PostureSession& session : dashboard.recentSessions()) {
        lines.append(dashboard.sessionAccessibilityLabel(session));
    }
    return lines.join(QLatin1Char('\n'));
}

QString panelPlaceholderText(const MenuBarViewModel& menuBar)
{
    return QStringList{menuBar.title(), menuBar.statusMessage(), QStringLiteral("Today: ") + menuBar.todayScoreText()}
        .join(QLatin1Char('\n'));
}

} // namespace stelvane
