/*
 * Turns one finished session into the figures and sentences a summary shows. The constructor
 * decodes the recorded series once, and the load texts and the timeline description all work from
 * that decoded list. Comparison takes two steps: loadComparisons reads the history into plain
 * figures, then highlight judges the session against those figures without touching the history
 * again.
 */
#include "app/screen_models/SessionSummaryStats.h"

#include "app/foundation/Rounding.h"
#include "app/storage/HistoryStore.h"

#include <QStringList>

#include <algorithm>

namespace stelvane {

// Members are initialised in the order the class declares them, so m_session must stay declared
// before m_samples. The samples are decoded from the member because the parameter has already been
// moved from.
SessionSummaryStats::SessionSummaryStats(PostureSession session, const HistoryStore* history)
    : m_session(std::move(session))
    , m_history(history)
    , m_samples(m_session.samples())
{
}

double SessionSummaryStats::peakNeckLoadKg() const
{
    // The qualified name reaches the free function; unqualified, the call would find this method
    // instead.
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

QString SessionSummaryStats::timelineDescription(SeriesMeasure measure, const LocaleFormat& locale) const
{
    const auto valueOf = [measure](const SessionSample& sample) {
        if (measure == SeriesMeasure::tilt) {
            return sample.pitchDegrees;
        }
        // Written so that a NaN load counts as no added load, as the chart draws it.
        const double added = sample.neckLoadKg - PostureSession::neutralNeckLoadKg;
        return added >= 0.0 ? added : 0.0;
    };
    QString text;
    if (!m_samples.isEmpty()) {
        const SessionSample& first = m_samples.front();
        // The range starts at the first reading and each reading may widen it, so it does not
        // depend on the readings being in order of time.
        double start = first.elapsed;
        double end = first.elapsed;
        double sum = 0.0;
        const SessionSample* highest = &first;
        const SessionSample* lowest = &first;
        for (const SessionSample& sample : m_samples) {
            start = std::min(start, sample.elapsed);
            end = std::max(end, sample.elapsed);
            // For the load this sums the clamped values: readings 1 kg below and 3 kg above
            // neutral add 0 and 3, an average of 1.5 kg.
            sum += valueOf(sample);
            // Only a strictly greater (or smaller) value wins: ties keep the earlier reading.
            if (valueOf(sample) > valueOf(*highest)) {
                highest = &sample;
            }
            if (valueOf(sample) < valueOf(*lowest)) {
                lowest = &sample;
            }
        }
        const QString unit = QStringLiteral("degrees");
        const auto spoken = [&](double value) { return spokenSeriesValue(value, measure, unit, locale); };
        text = QStringLiteral("Readings from ") + spokenDuration(start) + QStringLiteral(" to ") + spokenDuration(end)
            + QStringLiteral(" into the session. Average ") + spoken(sum / static_cast<double>(m_samples.size()))
            + QStringLiteral(", highest ") + spoken(valueOf(*highest)) + QStringLiteral(" at ")
            + spokenDuration(highest->elapsed) + QStringLiteral(" in, lowest ") + spoken(valueOf(*lowest))
            + QStringLiteral(". ");
    }
    // Without samples the text is still empty here, so the description starts with this sentence.
    return text + QStringLiteral("Good posture for ") + spokenDuration(m_session.goodPostureDuration)
        + QStringLiteral(", looking down for ") + spokenDuration(m_session.poorPostureDuration) + QLatin1Char('.');
}

SessionComparisons SessionSummaryStats::loadComparisons() const
{
    // Tested before the calendar is asked for, since that call already goes through the pointer.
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
    // The id test keeps the session from being compared with itself, whichever ends the store
    // includes. A failed read gives an empty list and the loop adds nothing.
    for (const PostureSession& other :
        m_history->sessionsStartingIn(weekStart, start).value_or(QList<PostureSession>{})) {
        if (other.id != id) {
            comparisons.weekScores.append(other.score());
        }
    }
    // A failed count becomes 0, which highlight takes as no earlier session and so awards nothing.
    comparisons.earlierSessionCount = m_history->countOfSessionsBefore(start, id).value_or(0);
    comparisons.bestEarlierCalmStretch = m_history->longestGoodStreakBefore(start, id).value_or(0.0);
    return comparisons;
}

// The calm stretch is tried first and wins when both apply. With a score of 92, no warnings and
// earlier sessions, a 300 s streak against a best of 240 s earns it; a 240 s streak only ties, so
// the week decides, and scores of 85 and 90 give steadiest.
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
    // The size test also protects the maximum, which needs a non-empty range. An equal score does
    // not win.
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
    // A value that cannot be rounded becomes 0, and a negative one is raised to 0, so the
    // divisions below never see a negative total.
    const qint64 total = std::max<qint64>(roundedInteger<qint64>(seconds).value_or(0), 0);
    QStringList parts;
    if (total >= 3600) {
        parts.append(counted(total / 3600, QLatin1String("hour"), QLatin1String("hours")));
    }
    // Evaluated left to right: 3660 % 3600 is 60, and 60 / 60 is 1 minute.
    const qint64 minutes = total % 3600 / 60;
    if (minutes > 0) {
        // Seconds are spoken only when there are neither hours nor minutes: 125 reads "2 minutes"
        // and 3605 reads "1 hour".
        parts.append(counted(minutes, QLatin1String("minute"), QLatin1String("minutes")));
    } else if (parts.isEmpty()) {
        parts.append(counted(total % 60, QLatin1String("second"), QLatin1String("seconds")));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace stelvane
