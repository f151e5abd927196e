/*
 * Replays the whole session history in start order and records, for each badge, the first moment
 * its condition held. Sessions are first paired with their calendar day and sorted; one pass then
 * feeds a running break total and a chain of posture days. Unlock dates gather in a map that keeps
 * the first date given, and the map is finally laid out as one status per badge.
 */
#include "app/model/BadgeStatus.h"

#include "app/foundation/Saturating.h"
#include "app/model/DailyGoals.h"
#include "app/model/StreakInfo.h"

#include <algorithm>
#include <map>
#include <vector>

namespace stelvane {

namespace {

// A difference in day numbers, not a count of idle days: counted sessions on days 100 and 108
// leave the seven days 101 to 107 empty between them.
constexpr qint64 comebackGapDays = 8;

struct Milestone {
    Badge badge;
    qint64 target;
};
constexpr std::array streakMilestones{Milestone{Badge::sevenDayStreak, 7}, Milestone{Badge::thirtyDayStreak, 30}};
constexpr std::array breakMilestones{Milestone{Badge::resets25, 25}, Milestone{Badge::resets100, 100}};

// Borrows the session from the caller's span, so it must not outlive the evaluate call.
struct Placed {
    const PostureSession* session;
    qint64 ordinal;
};

bool isEarlyRiser(Date start, const Calendar& calendar)
{
    const auto components = calendar.components(start);
    return components && components->hour >= earlyRiserFirstHour && components->hour < earlyRiserEndHour;
}

} // namespace

BadgeStatus::List BadgeStatus::evaluate(
    std::span<const PostureSession> sessions, std::optional<Date> firstCalibrationDate, const Calendar& calendar)
{
    // Sessions whose start has no calendar day belong to no day and earn nothing.
    std::vector<Placed> sorted;
    sorted.reserve(sessions.size());
    for (const PostureSession& session : sessions) {
        if (const auto ordinal = calendar.dayOrdinal(session.startDate)) {
            sorted.push_back({&session, *ordinal});
        }
    }
    // Ascending order is what makes the first unlock the earliest one; sessions with equal starts
    // keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const Placed& a, const Placed& b) { return a.session->startDate < b.session->startDate; });

    std::map<Badge, Date> unlocked;
    // try_emplace ignores a badge already present, so the loops below may call this again for
    // every later session without moving the date.
    const auto unlock = [&unlocked](Badge badge, Date at) { unlocked.try_emplace(badge, at); };

    // The earlier of the stored date and the first session wins, so a history that begins before
    // the stored date moves the unlock back. Without a stored date, the first session stands in
    // for the calibration.
    if (firstCalibrationDate) {
        unlock(Badge::firstCalibration,
            sorted.empty() ? *firstCalibrationDate
                           : std::min(*firstCalibrationDate, sorted.front().session->startDate));
    } else if (!sorted.empty()) {
        unlock(Badge::firstCalibration, sorted.front().session->startDate);
    }

    StreakInfo::Chain postureChain;
    qint64 breaks = 0;
    for (const auto& [session, ordinal] : sorted) {
        const Date start = session->startDate;
        if (DailyGoals::isCheckInSession(*session)) {
            unlock(Badge::firstTenMinuteSession, start);
            if (!unlocked.contains(Badge::earlyRiser) && isEarlyRiser(start, calendar)) {
                unlock(Badge::earlyRiser, start);
            }
        }

        if (session->breaksTaken > 0) {
            breaks = saturatingAdd(breaks, session->breaksTaken);
        }
        // With 20 breaks in one session and 10 in the next, the total reaches 30 and resets25
        // takes the second session's start.
        for (const auto& [badge, target] : breakMilestones) {
            if (breaks >= target) {
                unlock(badge, start);
            }
        }

        // Later sessions of a day already counted change nothing for streaks or gaps.
        const auto previous = postureChain.last();
        // An empty previous equals no ordinal, so the first counted session passes. Breaks and
        // 10-minute sessions are handled above because this skip must not affect them.
        if (!StreakInfo::countsForPosture(*session) || previous == ordinal) {
            continue;
        }
        if (previous && ordinal - *previous >= comebackGapDays) {
            unlock(Badge::comeback, start);
        }
        const qint64 length = postureChain.add(ordinal);
        for (const auto& [badge, target] : streakMilestones) {
            if (length >= target) {
                unlock(badge, start);
            }
        }
    }

    List statuses{};
    const auto badges = allCases<Badge>();
    for (std::size_t i = 0; i < badges.size(); ++i) {
        statuses[i].badge = badges[i];
        if (const auto found = unlocked.find(badges[i]); found != unlocked.end()) {
            statuses[i].unlockedAt = found->second;
        }
    }
    return statuses;
}

} // namespace stelvane
