/*
 * Folds a list of sessions into one day's totals in a single pass; the average load and the score
 * are then derived from those totals. The given day is stored unchecked, so the caller must have
 * grouped the sessions by day already.
 */
#include "app/model/DailyPostureSummary.h"

#include "app/foundation/Saturating.h"
#include "app/model/PostureScore.h"
#include "app/model/PostureSession.h"

#include <algorithm>

namespace stelvane {

DailyPostureSummary DailyPostureSummary::make(Date day, const QList<PostureSession>& sessions)
{
    DailyPostureSummary summary;
    summary.day = day;
    summary.sessionCount = sessions.size();
    double weightedLoad = 0.0;
    for (const PostureSession& session : sessions) {
        const double monitored = session.totalDuration();
        summary.totalMonitoredTime += monitored;
        summary.goodPostureTime += session.goodPostureDuration;
        summary.poorPostureTime += session.poorPostureDuration;
        summary.warningCount = saturatingAdd(summary.warningCount, session.warningCount);
        summary.longestGoodStreak = std::max(summary.longestGoodStreak, session.longestGoodStreak);
        summary.longestPoorStreak = std::max(summary.longestPoorStreak, session.longestPoorStreak);
        // Weighting example: 600 s at 10 kg and 1,800 s at 6 kg give 16,800 / 2,400 = 7 kg, where
        // a plain mean would give 8.
        weightedLoad += monitored * session.averageNeckLoadKg;
    }
    summary.averageNeckLoadKg
        = summary.totalMonitoredTime > 0.0 ? weightedLoad / summary.totalMonitoredTime : neutralNeckLoadKg;
    return summary;
}

int DailyPostureSummary::score() const
{
    return postureScore(goodPostureTime, totalMonitoredTime).value_or(0);
}

} // namespace stelvane
