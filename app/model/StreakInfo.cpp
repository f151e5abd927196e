#include "app/model/StreakInfo.h"

#include "app/model/SessionsByDay.h"

#include <algorithm>

namespace stelvane {

StreakInfo StreakInfo::posture(std::span<const PostureSession> sessions, Date now, const Calendar& calendar)
{
    return over(SessionsByDay::daysWhere(sessions, calendar, countsForPosture), now, calendar);
}

StreakInfo StreakInfo::movement(std::span<const PostureSession> sessions, Date now, const Calendar& calendar)
{
    return over(SessionsByDay::daysWhere(sessions, calendar, countsForMovement), now, calendar);
}

StreakInfo StreakInfo::over(const DaySet& days, Date now, const Calendar& calendar)
{
    if (days.isEmpty()) {
        return {};
    }
    const Run run = currentRun(days, now, calendar);
    return StreakInfo{run.count, std::max(longestRun(days), run.count), run.usedGraceDay};
}

qint64 StreakInfo::Chain::add(qint64 ordinal)
{
    const std::optional<qint64> gap = m_last ? std::optional(ordinal - *m_last) : std::nullopt;
    if (gap == 1) {
        ++m_run;
    } else if (gap == 2) {
        // One missing day: the run before it carries over, the one before that is dropped.
        m_carry = m_run;
        m_run = 1;
    } else {
        m_carry = 0;
        m_run = 1;
    }
    m_last = ordinal;
    return m_carry + m_run;
}

qint64 StreakInfo::longestRun(const DaySet& days)
{
    Chain chain;
    qint64 best = 0;
    for (const qint64 ordinal : days.ordinals()) {
        best = std::max(best, chain.add(ordinal));
    }
    return best;
}

StreakInfo::Run StreakInfo::currentRun(const DaySet& days, Date now, const Calendar& calendar)
{
    const auto today = calendar.dayOrdinal(now);
    if (!today) {
        return {};
    }
    qint64 day = *today;
    bool graceUsed = false;
    qint64 countAtGrace = 0;
    if (!days.contains(day)) {
        // Today may still be filled in; yesterday keeps the run alive, and the day before
        // keeps it alive with yesterday as the grace day.
        --day;
        if (!days.contains(day)) {
            --day;
            if (!days.contains(day)) {
                return {};
            }
            graceUsed = true;
        }
    }
    qint64 count = 0;
    for (;; --day) {
        if (days.contains(day)) {
            ++count;
        } else if (!graceUsed) {
            graceUsed = true;
            countAtGrace = count;
        } else {
            break;
        }
    }
    // A missing day at the far end of the chain bridges nothing.
    return Run{count, graceUsed && count != countAtGrace};
}

} // namespace stelvane
