#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/LocaleFormat.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace stelvane {

// One session's span within a day, in seconds into the day (0...86,400, end never before
// start), with the session's score (0...100), whether it was cut at either midnight, the lane
// it is drawn on, and the session's real start and end.
struct DayTimelineSegment {
    QUuid sessionID;
    double start = 0.0;
    double end = 0.0;
    qint64 score = 0;
    bool clippedAtStart = false;
    bool clippedAtEnd = false;
    qint64 lane = 0;
    Date startDate;
    Date endDate;

    // "3:05 PM – 4:10 PM" from the real start and end, so a clipped segment shows the
    // session's true times; read in the calendar's zone.
    QString timeRangeText(const Calendar& calendar, const LocaleFormat& locale) const;
    // Time range, the whole session's duration, the score and the midnight cuts.
    QString accessibilityLabel(const Calendar& calendar, const LocaleFormat& locale) const;

    friend bool operator==(const DayTimelineSegment&, const DayTimelineSegment&) = default;
};

// A segment placed for drawing: left edge and width in points.
struct DayTimelineBand {
    DayTimelineSegment segment;
    double x = 0.0;
    double width = 0.0;

    friend bool operator==(const DayTimelineBand&, const DayTimelineBand&) = default;
};

// When the user was monitored on one calendar day: a segment per session on a
// midnight-to-midnight axis, sessions that overlap stacked on separate lanes.
struct DayTimeline {
    // One session as the timeline needs it.
    struct Session {
        QUuid sessionID;
        Date startDate;
        Date endDate;
        qint64 score = 0;
    };

    Date day; // the day's first instant
    QList<DayTimelineSegment> segments;
    qint64 laneCount = 1; // at least 1, even with no segments

    // The timeline of the day holding `day`: sessions that overlap the day (or start in it),
    // by start then identifier, each on the first lane free by its start; segments that only
    // touch share a lane.
    static DayTimeline make(const QList<Session>& sessions, Date day, const Calendar& calendar);

    // One band per segment for a drawing `width` points wide, at least `minimumWidth` wide and
    // never past the right edge; none when the width is not positive.
    QList<DayTimelineBand> bands(double width, double minimumWidth) const;

    // The axis label of an hour of the day (clamped to 0...23), for example "3 PM" or "15".
    static QString hourLabel(int hour, const Calendar& calendar, const LocaleFormat& locale);

    QString accessibilitySummary() const;

    friend bool operator==(const DayTimeline&, const DayTimeline&) = default;
};

} // namespace stelvane
