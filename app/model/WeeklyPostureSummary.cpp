/*
 * Adds up daily summaries into one week and derives the week's score from the totals.
 */
#include "app/model/WeeklyPostureSummary.h"

#include "app/foundation/Saturating.h"
#include "app/model/PostureScore.h"

#include <utility>

namespace stelvane {

WeeklyPostureSummary WeeklyPostureSummary::make(Date weekStart, QList<DailyPostureSummary> perDay)
{
    WeeklyPostureSummary week;
    week.weekStart = weekStart;
    double weightedLoad = 0.0;
    for (const DailyPostureSummary& day : perDay) {
        week.totalMonitoredTime += day.totalMonitoredTime;
        week.goodPostureTime += day.goodPostureTime;
        week.warningCount = saturatingAdd(week.warningCount, day.warningCount);
        weightedLoad += day.totalMonitoredTime * day.averageNeckLoadKg;
    }
    // A day counts by its monitored time: 1 hour at 10 kg and 3 hours at 20 kg give 70 / 4 = 17.5,
    // not 15. The test keeps an unmonitored week from dividing zero by zero.
    week.averageNeckLoadKg = week.totalMonitoredTime > 0.0 ? weightedLoad / week.totalMonitoredTime : neutralNeckLoadKg;
    week.perDay = std::move(perDay);
    return week;
}

int WeeklyPostureSummary::score() const
{
    return postureScore(goodPostureTime, totalMonitoredTime).value_or(0);
}

} // namespace stelvane
