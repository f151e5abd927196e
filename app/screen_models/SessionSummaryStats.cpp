#include "app/screen_models/SessionSummaryStats.h"

#include "app/foundation/Rounding.h"
#include "app/storage/HistoryStore.h"

#include <QStringList>

#include <algorithm>

namespace stelvane {

SessionSummaryStats::SessionSummaryStats(PostureSession session, const HistoryStore* history)
    : m_session(std::move(session))
    , m_history(history)
    , m_samples(m_session.samples())
{
}

double SessionSummaryStats::peakNeckLoadKg() const
{
    return stelvane::peakNeckLoadKg(m_samples, m_session.averageNeckLoadKg);
}

QString SessionSummaryStats::estimatedLoadText(const LocaleFormat& locale) const
{
    return estimatedNeckLoadText(peakNeckLoadKg(), locale);
}

QString SessionSummaryStats::addedLoadText(const LocaleFormat& locale) const
{
    return addedNeckLoadText(peakNeckLoadKg(), locale);
}

SessionComparisons SessionSummaryStats::loadComparisons() const
{
    if (!m_history) {
        return {};
    }
    return loadComparisons(m_history->calendar());
}

SessionComparisons SessionSummaryStats::loadComparisons(const Calendar& calendar) const
{
    if (!m_history) {
        return {};
    }
    const Date start = m_session.startDate;
    const QUuid& id = m_session.id;
    // Seven calendar days back on the wall clock: across a change of offset that is not
    // 604,800 s.
    const Date weekStart = calendar.addingDays(start, -7).value_or(start);
    SessionComparisons comparisons;
    for (const PostureSession& other :
        m_history->sessionsStartingIn(weekStart, start).value_or(QList<PostureSession>{})) {
        if (other.id != id) {
            comparisons.weekScores.append(other.score());
        }
    }
    comparisons.earlierSessionCount = m_history->countOfSessionsBefore(start, id).value_or(0);
    comparisons.bestEarlierCalmStretch = m_history->longestGoodStreakBefore(start, id).value_or(0.0);
    return comparisons;
}

std::optional<SessionHighlight> SessionSummaryStats::highlight(const SessionComparisons& comparisons) const
{
    const int score = m_session.score();
    if (score < 90 || m_session.warningCount != 0 || comparisons.earlierSessionCount <= 0) {
        return std::nullopt;
    }
    const double calm = m_session.longestGoodStreak;
    if (calm >= 60.0 && calm > comparisons.bestEarlierCalmStretch) {
        return SessionHighlight::longestCalmStretch(calm);
    }
    const QList<int>& week = comparisons.weekScores;
    if (week.size() >= 2 && std::ranges::max(week) < score) {
        return SessionHighlight::steadiestThisWeek();
    }
    return std::nullopt;
}

namespace {

QString counted(qint64 count, QLatin1String one, QLatin1String many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

} // namespace

QString spokenDuration(double seconds)
{
    const qint64 total = std::max<qint64>(roundedInteger<qint64>(seconds).value_or(0), 0);
    QStringList parts;
    if (total >= 3600) {
        parts.append(counted(total / 3600, QLatin1String("hour"), QLatin1String("hours")));
    }
    const qint64 minutes = total % 3600 / 60;
    if (minutes > 0) {
        parts.append(counted(minutes, QLatin1String("minute"), QLatin1String("minutes")));
    } else if (parts.isEmpty()) {
        parts.append(counted(total % 60, QLatin1String("second"), QLatin1String("seconds")));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace stelvane
