/*
 * Measures progress on the current weekly challenge by computing the DailyGoals of each day in the
 * present ISO week and adding up what each contributes. Only the chosen challenge's measure is
 * counted, and the total saturates instead of overflowing.
 */
#include "app/model/ChallengeProgress.h"

#include "app/foundation/Saturating.h"
#include "app/model/DailyGoals.h"
#include "app/model/DaySet.h"
#include "app/model/SessionsByDay.h"

namespace stelvane {

namespace {

// Resets add the day's number of breaks, while the other challenges add at most 1 per day: days
// with 2 and 3 breaks give 5 resets.
qint64 contribution(WeeklyChallenge challenge, const DailyGoals& goals)
{
    switch (challenge) {
    case WeeklyChallenge::balancedDays:
        return goals.allClosed() ? 1 : 0;
    case WeeklyChallenge::resets:
        return goals.resets;
    case WeeklyChallenge::checkIns:
        return goals.isClosed(DailyGoal::checkIn) ? 1 : 0;
    case WeeklyChallenge::uprightDays:
        return goals.isClosed(DailyGoal::upright) ? 1 : 0;
    }
    return 0;
}

} // namespace

ChallengeProgress ChallengeProgress::compute(const SessionsByDay& sessionsByDay, Date now, const Calendar& calendar)
{
    // The challenge is filled in first, so a time without a calendar day still returns it, with a
    // count of 0.
    ChallengeProgress progress{currentWeeklyChallenge(now, calendar), 0};
    const auto today = calendar.dayOrdinal(now);
    if (!today) {
        return progress;
    }
    // The seven days of this week only; next Monday belongs to the next week.
    const qint64 monday = isoWeekMonday(*today);
    for (const auto& day : sessionsByDay.days()) {
        if (day.ordinal >= monday && day.ordinal < monday + 7) {
            progress.count
                = saturatingAdd(progress.count, contribution(progress.challenge, DailyGoals::compute(day.sessions)));
        }
    }
    return progress;
}

} // namespace stelvane
