/*
 * Builds one day's chart points from recorded sessions and derives the average, the peak and a
 * spoken summary from them. Building orders the sessions, then each session's readings, and turns
 * every reading inside the day into a point. The statistics read the stored points alone, through
 * one accessor that picks the measure, so tilt and added load share the same code.
 */
#include "app/model/DaySeries.h"

#include "app/model/DayAxis.h"
#include "app/model/NeckLoad.h"

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

std::optional<DaySeriesPoint> pointOf(
    const DaySeries::Session& session, const SessionSample& sample, const DayAxis& axis, const Calendar& calendar)
{
    const Date date = session.startDate.addingSeconds(sample.elapsed);
    // Both ends are inclusive, which is what puts a midnight reading into two days. The negated
    // form also drops a NaN date, since its comparisons are false.
    if (!(axis.start <= date && date <= axis.end)) {
        return std::nullopt;
    }
    const double added = sample.neckLoadKg - neutralNeckLoadKg;
    return DaySeriesPoint{
        .sessionID = session.sessionID,
        .hour = axis.secondsInto(date, calendar) / 3600.0,
        .date = date,
        .pitchDegrees = sample.pitchDegrees,
        // Written so that a NaN load counts as no added load.
        .addedNeckLoadKg = added >= 0.0 ? added : 0.0,
    };
}

} // namespace

DaySeries DaySeries::make(const QList<Session>& sessions, Date day, const Calendar& calendar)
{
    const DayAxis axis = DayAxis::containing(day, calendar);
    DaySeries series{.day = axis.start, .points = {}, .sessionCount = 0};

    // A start that is not finite puts every reading outside any day; leaving such sessions
    // out also keeps the ordering below total.
    QList<const Session*> ordered;
    // The pointers refer into the caller's list, which stays unchanged for the whole call.
    for (const Session& session : sessions) {
        if (std::isfinite(session.startDate.secondsSinceReference)) {
            ordered.append(&session);
        }
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const Session* a, const Session* b) {
        return DayAxis::sessionPrecedes(a->startDate, a->sessionID, b->startDate, b->sessionID);
    });

    for (const Session* session : ordered) {
        // Non-finite times have to go before the sort, because a NaN breaks the strict ordering
        // std::stable_sort relies on. Readings with equal elapsed times keep their recorded order.
        QList<SessionSample> samples;
        std::copy_if(session->samples.cbegin(), session->samples.cend(), std::back_inserter(samples),
            [](const SessionSample& sample) { return std::isfinite(sample.elapsed); });
        std::stable_sort(samples.begin(), samples.end(),
            [](const SessionSample& a, const SessionSample& b) { return a.elapsed < b.elapsed; });
        // Comparing sizes counts a session only if it left a point here. One that starts at 23:50
        // with readings after 300 s and 900 s adds 23:55 to its first day and 00:05 to the next,
        // and is counted once in each.
        const qsizetype before = series.points.size();
        for (const SessionSample& sample : samples) {
            if (auto point = pointOf(*session, sample, axis, calendar)) {
                series.points.append(*point);
            }
        }
        if (series.points.size() > before) {
            ++series.sessionCount;
        }
    }
    return series;
}

double DaySeries::value(const DaySeriesPoint& point, Measure measure)
{
    return measure == Measure::tilt ? point.pitchDegrees : point.addedNeckLoadKg;
}

// Each point weighs the same whatever the gap to its neighbours, so a densely sampled session
// pulls the mean more than a sparse one of equal length.
std::optional<double> DaySeries::average(Measure measure) const
{
    if (points.isEmpty()) {
        return std::nullopt;
    }
    double sum = 0.0;
    for (const DaySeriesPoint& point : points) {
        sum += value(point, measure);
    }
    return sum / static_cast<double>(points.size());
}

std::optional<DaySeries::Peak> DaySeries::peak(Measure measure) const
{
    if (points.isEmpty()) {
        return std::nullopt;
    }
    // Starting from the first point instead of 0 keeps a day of negative tilts right: -12, -5, -8
    // peaks at -5.
    Peak kept{value(points.front(), measure), points.front().date};
    for (const DaySeriesPoint& point : points) {
        // Only a strictly greater value wins: ties keep the earlier point, and a NaN neither
        // wins nor loses.
        if (const double candidate = value(point, measure); candidate > kept.value) {
            kept = Peak{candidate, point.date};
        }
    }
    return kept;
}

QString DaySeries::accessibilitySummary(const QString& title, const QString& unit, Measure measure,
    const Calendar& calendar, const LocaleFormat& locale) const
{
    QString text = title + QStringLiteral(" across the day, midnight to midnight.");
    const auto mean = average(measure);
    const auto highest = peak(measure);
    // Both values are missing exactly when there are no points, so this one exit covers the
    // dereferences below.
    if (!mean || !highest) {
        return text + QStringLiteral(" A detailed timeline wasn't recorded for this day.");
    }
    const auto valueText = [&](double v) { return spokenSeriesValue(v, measure, unit, locale); };
    text += sessionCount == 1 ? QStringLiteral(" 1 session") : QStringLiteral(" %1 sessions").arg(sessionCount);
    text += QStringLiteral(" charted. Average ") + valueText(*mean) + QStringLiteral(", highest ")
        + valueText(highest->value) + QStringLiteral(" at ") + locale.date(highest->date, u"jmm", calendar.timeZone())
        + QStringLiteral(". ");
    return text + QStringLiteral("Times between sessions were not monitored.");
}

} // namespace stelvane
