/*
 * Lays a day's sessions out as segments on lanes, then turns those segments into drawing positions
 * and spoken text. Building filters and sorts the sessions, converts their ends to axis positions,
 * clips these to the day and assigns lanes. Each segment keeps the real dates beside the clipped
 * positions: its own texts use the dates, while the bands and the day's total use the positions.
 */
#include "app/model/DayTimeline.h"

#include "app/model/DayAxis.h"
#include "app/model/DurationFormat.h"

#include <QStringList>

#include <algorithm>

namespace stelvane {

namespace {

// Cuts a position to the axis: -600 becomes 0 and 90,000 becomes 86,400.
double clampToDay(double seconds)
{
    // Written so that NaN lands on 0 rather than passing through.
    if (!(seconds > 0.0)) {
        return 0.0;
    }
    return std::min(seconds, DayAxis::secondsPerDay);
}

} // namespace

QString DayTimelineSegment::timeRangeText(const Calendar& calendar, const LocaleFormat& locale) const
{
    return locale.date(startDate, u"jmm", calendar.timeZone()) + QStringLiteral(" \u2013 ")
        + locale.date(endDate, u"jmm", calendar.timeZone());
}

QString DayTimelineSegment::accessibilityLabel(const Calendar& calendar, const LocaleFormat& locale) const
{
    QStringList parts{
        timeRangeText(calendar, locale),
        formatDuration(endDate.secondsSince(startDate)),
        QStringLiteral("score %1 percent").arg(score),
    };
    if (clippedAtEnd) {
        parts.append(QStringLiteral("continues past midnight"));
    }
    if (clippedAtStart) {
        parts.append(QStringLiteral("started before midnight"));
    }
    return parts.join(QStringLiteral(", "));
}

DayTimeline DayTimeline::make(const QList<Session>& sessions, Date day, const Calendar& calendar)
{
    const DayAxis axis = DayAxis::containing(day, calendar);

    // A session that starts inside the day is shown even when its end does not come after
    // the day's start (zero length at midnight, or an end recorded before the start).
    QList<const Session*> kept;
    for (const Session& session : sessions) {
        // A session starting exactly at the next midnight belongs to the next day alone. One that
        // started earlier and ended exactly at this day's start is left out too.
        const bool startsBeforeEnd = session.startDate < axis.end;
        const bool reachesIntoDay = session.endDate > axis.start || session.startDate >= axis.start;
        if (startsBeforeEnd && reachesIntoDay) {
            kept.append(&session);
        }
    }
    // Lanes are handed out in this order, so the sort decides which of two overlapping sessions
    // gets the lower lane; the identifier settles equal starts.
    std::stable_sort(kept.begin(), kept.end(), [](const Session* a, const Session* b) {
        return DayAxis::sessionPrecedes(a->startDate, a->sessionID, b->startDate, b->sessionID);
    });

    DayTimeline timeline{.day = axis.start, .segments = {}, .laneCount = 1};
    QList<double> laneEnds;
    for (const Session* session : kept) {
        // The positions stay unclamped here because the overshoot reveals the cut. A session from
        // 23:30 to 00:30 ends at 88,200 on its first day, so its end is clipped to 86,400; on the
        // next day it starts at -1,800 and is clipped to 0.
        const double s = axis.secondsInto(session->startDate, calendar);
        const double e = axis.secondsInto(session->endDate, calendar);
        DayTimelineSegment segment{
            .sessionID = session->sessionID,
            .start = clampToDay(s),
            // An end that is earlier (or NaN) collapses onto the start.
            .end = clampToDay(e > s ? e : s),
            .score = std::clamp<qint64>(session->score, 0, 100),
            .clippedAtStart = s<0.0, .clippedAtEnd = e> DayAxis::secondsPerDay,
            .lane = 0,
            .startDate = session->startDate,
            .endDate = session->endDate,
        };
        // laneEnds holds the end of the last segment on each lane, and the lowest lane that has
        // ended by this start is reused. Sessions at 9:00-10:00, 9:30-11:00 and 10:00-10:30 get
        // lanes 0, 1 and 0.
        const auto free
            = std::find_if(laneEnds.begin(), laneEnds.end(), [&](double laneEnd) { return laneEnd <= segment.start; });
        if (free == laneEnds.end()) {
            segment.lane = laneEnds.size();
            laneEnds.append(segment.end);
        } else {
            segment.lane = free - laneEnds.begin();
            *free = segment.end;
        }
        timeline.segments.append(segment);
    }
    timeline.laneCount = std::max<qint64>(laneEnds.size(), 1);
    return timeline;
}

QList<DayTimelineBand> DayTimeline::bands(double width, double minimumWidth) const
{
    QList<DayTimelineBand> result;
    if (!(width > 0.0) || segments.isEmpty()) {
        return result;
    }
    const double scale = width / DayAxis::secondsPerDay;
    for (const DayTimelineSegment& segment : segments) {
        const double duration = segment.end - segment.start;
        double bandWidth = scale * duration;
        // Short sessions are widened to stay visible: on a 480 point drawing, 6 minutes scale to 2
        // points, and a minimum of 4 makes them 4.
        if (minimumWidth > bandWidth) {
            bandWidth = minimumWidth;
        }
        if (duration < 0.0) {
            bandWidth = minimumWidth > 0.0 ? minimumWidth : 0.0;
        }
        // The width is capped before x is placed, so the room left of the band cannot be negative.
        // The 6 minute band ending at midnight would start at 478 and is shifted to 476 to fit.
        bandWidth = std::min(bandWidth, width);
        double x = scale * segment.start;
        if (!(x > 0.0)) {
            x = 0.0;
        }
        x = std::min(x, width - bandWidth);
        result.append(DayTimelineBand{segment, x, bandWidth});
    }
    return result;
}

QString DayTimeline::hourLabel(int hour, const Calendar& calendar, const LocaleFormat& locale)
{
    // The label belongs to no particular day, so one fixed date serves every hour. The clamp is
    // needed because QTime has no hour 24.
    const auto date = calendar.date(QDate(2001, 1, 1), QTime(std::clamp(hour, 0, 23), 0));
    // 2001-01-01 00:00 UTC is the reference date, Date{0}.
    return locale.date(date.value_or(Date{}), u"j", calendar.timeZone());
}

QString DayTimeline::accessibilitySummary() const
{
    if (segments.isEmpty()) {
        return QStringLiteral("Day timeline, midnight to midnight. No sessions recorded on this day.");
    }
    double monitored = 0.0;
    // Clipped positions keep time outside the day out of the total. Overlapping sessions each
    // count in full: 9:00-10:00 and 9:30-10:30 add up to 2 hours.
    for (const DayTimelineSegment& segment : segments) {
        monitored += std::max(segment.end - segment.start, 0.0);
    }
    const QString count
        = segments.size() == 1 ? QStringLiteral("1 session") : QStringLiteral("%1 sessions").arg(segments.size());
    return QStringLiteral("Day timeline, midnight to midnight. ") + count + QStringLiteral(", ")
        + formatDuration(monitored) + QStringLiteral(" monitored.");
}

} // namespace stelvane
