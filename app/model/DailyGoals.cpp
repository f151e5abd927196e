/*
 * Reduces the sessions of one day to three measures and tests each against its goal's threshold.
 * The caller must pass a single day's sessions, since no date is checked here.
 */
#include "app/model/DailyGoals.h"

#include "app/foundation/Saturating.h"

#include <algorithm>

namespace stelvane {

DailyGoals DailyGoals::compute(std::span<const PostureSession> sessions)
{
    DailyGoals goals;
    double good = 0.0;
    double total = 0.0;
    for (const PostureSession& session : sessions) {
        const double monitored = session.totalDuration();
        good += session.goodPostureDuration;
        total += monitored;
        goals.longestSession = std::max(goals.longestSession, monitored);
        if (session.breaksTaken > 0) {
            goals.resets = saturatingAdd(goals.resets, session.breaksTaken);
        }
    }
    // The minimum also keeps the division away from a zero total. With 450 good seconds out of 600
    // the fraction is 0.75, enough for the 0.7 goal.
    if (total >= uprightMinimumSeconds) {
        goals.uprightFraction = good / total;
    }
    return goals;
}

bool DailyGoals::isClosed(DailyGoal goal) const
{
    switch (goal) {
    case DailyGoal::checkIn:
        return longestSession >= checkInSeconds;
    case DailyGoal::upright:
        // A NaN fraction fails the comparison and never closes the goal.
        return uprightFraction && *uprightFraction >= uprightFractionGoal;
    case DailyGoal::reset:
        // Breaks add up across sessions, so two sessions with one break each close Reset, whereas
        // Check-in needs a single long session.
        return resets >= resetGoal;
    }
    return false;
}

int DailyGoals::closedCount() const
{
    const auto goals = allCases<DailyGoal>();
    return static_cast<int>(
        std::count_if(goals.begin(), goals.end(), [this](DailyGoal goal) { return isClosed(goal); }));
}

} // namespace stelvane
