/*
 * Gathers streaks, daily goals, level, badges and challenge into one value. The sessions are first
 * grouped by day, and that grouping feeds the streaks, level, challenge and today's goals, while
 * the badges read the ungrouped list. The parts that depend on the current time get the same now
 * and calendar, so they work from one moment.
 */
#include "app/model/ProgressSnapshot.h"

#include "app/model/SessionsByDay.h"

#include <algorithm>

namespace stelvane {

namespace {

// A streak is at risk while it is alive and nothing today has counted for it yet.
template <class Counts>
StreakStatus streakStatus(const SessionsByDay& sessionsByDay, Counts counts, std::span<const PostureSession> today,
    Date now, const Calendar& calendar)
{
    StreakStatus status;
    status.info = StreakInfo::over(sessionsByDay.daysWhere(counts), now, calendar);
    // The same predicate selects the streak's days and tests today's sessions. none_of is true for
    // an empty range, so a streak of 4 with no session today is at risk.
    status.isAtRisk = status.info.current >= 1 && std::none_of(today.begin(), today.end(), counts);
    return status;
}

} // namespace

ProgressSnapshot ProgressSnapshot::compute(std::span<const PostureSession> sessions,
    std::optional<Date> firstCalibrationDate, Date now, const Calendar& calendar)
{
    const SessionsByDay sessionsByDay(sessions, calendar);
    const auto todayOrdinal = calendar.dayOrdinal(now);
    // If now has no day ordinal, today is treated as having no sessions and the rest is still
    // computed.
    const auto today = todayOrdinal ? sessionsByDay.sessionsOn(*todayOrdinal) : std::span<const PostureSession>();

    ProgressSnapshot snapshot;
    snapshot.postureStreak = streakStatus(sessionsByDay, StreakInfo::countsForPosture, today, now, calendar);
    snapshot.movementStreak = streakStatus(sessionsByDay, StreakInfo::countsForMovement, today, now, calendar);
    snapshot.today = DailyGoals::compute(today);
    snapshot.level = LevelProgress(LevelProgress::earnedXP(sessionsByDay, now, calendar));
    snapshot.badges = BadgeStatus::evaluate(sessions, firstCalibrationDate, calendar);
    snapshot.challenge = ChallengeProgress::compute(sessionsByDay, now, calendar);
    return snapshot;
}

int ProgressSnapshot::unlockedBadgeCount() const
{
    return static_cast<int>(
        std::count_if(badges.begin(), badges.end(), [](const BadgeStatus& status) { return status.isUnlocked(); }));
}

} // namespace stelvane
