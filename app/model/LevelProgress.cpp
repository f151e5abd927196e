/*
 * Turns experience points into a level and works out the points from the recorded sessions. Points
 * are recomputed from the whole history on each call: first day by day, then a bonus for weeks
 * that beat the week before. The resulting total is what the constructor places among the
 * thresholds.
 */
#include "app/model/LevelProgress.h"

#include "app/foundation/Saturating.h"
#include "app/model/DailyGoals.h"
#include "app/model/PostureScore.h"
#include "app/model/SessionsByDay.h"

#include <algorithm>
#include <vector>

namespace stelvane {

namespace {

constexpr qint64 checkInSessionXP = 10;
constexpr qint64 resetXP = 5;
constexpr qint64 balancedDayXP = 25;
constexpr qint64 improvedWeekXP = 50;
constexpr double weekScoreMinimumSeconds = 900.0;

constexpr std::array<const char16_t*, LevelProgress::levelCount> names{
    u"Seedling",
    u"Upright",
    u"Aligned",
    u"Steady",
    u"Balanced",
    u"Poised",
    u"Zen",
};

} // namespace

// A negative total counts as 0. A total exactly on a threshold reaches that level, and the bound
// is tested first so the loop never reads past the last threshold.
LevelProgress::LevelProgress(qint64 xp)
    : m_xp(std::max<qint64>(xp, 0))
{
    while (m_index + 1 < levelCount && thresholds[m_index + 1] <= m_xp) {
        ++m_index;
    }
}

QString LevelProgress::name(qint64 index)
{
    // Clamping gives an out-of-range index the first or last name, where at() alone would throw.
    return QString::fromUtf16(names.at(static_cast<std::size_t>(std::clamp<qint64>(index, 0, levelCount - 1))));
}

double LevelProgress::progressToNextLevel() const
{
    // The top level has no next threshold to read, so it reports full progress.
    if (m_index == levelCount - 1) {
        return 1.0;
    }
    const qint64 floor = thresholds[m_index];
    return static_cast<double>(m_xp - floor) / static_cast<double>(thresholds[m_index + 1] - floor);
}

qint64 LevelProgress::earnedXP(const SessionsByDay& sessionsByDay, Date now, const Calendar& calendar)
{
    qint64 xp = 0;
    for (const auto& day : sessionsByDay.days()) {
        // A day with 2 check-in sessions, 1 reset and all goals closed earns 20 + 5 + 25 = 50.
        const auto checkIns = std::count_if(day.sessions.begin(), day.sessions.end(), DailyGoals::isCheckInSession);
        const DailyGoals goals = DailyGoals::compute(day.sessions);
        xp = saturatingAdd(xp, checkInSessionXP * checkIns);
        xp = saturatingAdd(xp, saturatingMultiply(resetXP, goals.resets));
        if (goals.allClosed()) {
            xp = saturatingAdd(xp, balancedDayXP);
        }
    }
    return saturatingAdd(xp, improvedWeekXP * improvedWeekCount(sessionsByDay, now, calendar));
}

qint64 LevelProgress::improvedWeekCount(const SessionsByDay& sessionsByDay, Date now, const Calendar& calendar)
{
    const auto today = calendar.dayOrdinal(now);
    // Without today's ordinal, finished weeks cannot be told from the running one, so none count.
    if (!today) {
        return 0;
    }
    const qint64 currentWeek = isoWeekMonday(*today);

    struct WeekTotals {
        qint64 monday = 0;
        double good = 0.0;
        double total = 0.0;
    };
    // Days come in ascending order, so weeks do too.
    std::vector<WeekTotals> weeks;
    for (const auto& day : sessionsByDay.days()) {
        const qint64 monday = isoWeekMonday(day.ordinal);
        // Only weeks with recorded days get an entry, so neighbours in this list may lie further
        // apart on the calendar.
        if (weeks.empty() || weeks.back().monday != monday) {
            weeks.push_back({monday, 0.0, 0.0});
        }
        for (const PostureSession& session : day.sessions) {
            weeks.back().good += session.goodPostureDuration;
            weeks.back().total += session.totalDuration();
        }
    }

    qint64 improved = 0;
    for (std::size_t i = 1; i < weeks.size(); ++i) {
        const WeekTotals& week = weeks[i];
        const WeekTotals& before = weeks[i - 1];
        // The running week can still change, so it earns nothing yet. The second test demands
        // adjacent weeks: Mondays 14 and 28 sit side by side in the list but are not compared.
        if (week.monday >= currentWeek || before.monday != week.monday - 7) {
            continue;
        }
        // Scores come from the week's pooled time, not from averaged day scores. A tie earns
        // nothing, nor does a pair in which either week has no score.
        const auto score = weekScore(week.good, week.total);
        const auto previousScore = weekScore(before.good, before.total);
        if (score && previousScore && *previousScore < *score) {
            ++improved;
        }
    }
    return improved;
}

// Too little monitored time makes a week incomparable: 899 s gives no score, 900 s gives one.
std::optional<qint64> LevelProgress::weekScore(double good, double total)
{
    // Also false for a NaN total.
    if (!(total >= weekScoreMinimumSeconds)) {
        return std::nullopt;
    }
    return postureScore(good, total).transform([](int score) { return qint64{score}; });
}

} // namespace stelvane
