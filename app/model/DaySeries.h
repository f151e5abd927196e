#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/SeriesSpeech.h"
#include "app/model/SessionSample.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace stelvane {

// One charted reading of a day: where it sits on the day axis (hours, 0...24), when it was
// taken, the head tilt as recorded and the load above a level head's (never negative).
struct DaySeriesPoint {
    QUuid sessionID;
    double hour = 0.0;
    Date date;
    double pitchDegrees = 0.0;
    double addedNeckLoadKg = 0.0;

    friend bool operator==(const DaySeriesPoint&, const DaySeriesPoint&) = default;
};

// One calendar day's readings, midnight to midnight: the recorded points of every session that
// fall inside the day, session after session. Nothing is charted between sessions. A reading
// at exactly midnight belongs to both days it separates (hour 24 of one, hour 0 of the other).
struct DaySeries {
    // What a chart plots of each point.
    using Measure = SeriesMeasure;

    // One session as the day chart needs it: identity, start and recorded series.
    struct Session {
        QUuid sessionID;
        Date startDate;
        QList<SessionSample> samples;
    };

    struct Peak {
        double value = 0.0;
        Date date; // of the first point holding the value

        friend bool operator==(const Peak&, const Peak&) = default;
    };

    Date day; // the day's first instant
    QList<DaySeriesPoint> points;
    qint64 sessionCount = 0; // sessions with at least one point in the day

    // The series of the day holding `day`. Sessions are taken by start (then identifier) and
    // their readings by elapsed time; readings whose elapsed time is not finite are dropped.
    // Points are not re-sorted across sessions, so overlapping sessions step back in time.
    static DaySeries make(const QList<Session>& sessions, Date day, const Calendar& calendar);

    static double value(const DaySeriesPoint& point, Measure measure);

    // Mean over all points; nothing when there are none.
    std::optional<double> average(Measure measure) const;
    // The greatest value and the first point that holds it; nothing when there are no points.
    std::optional<Peak> peak(Measure measure) const;

    // The spoken summary of one chart. `unit` follows the numbers of the tilt measure; the
    // added load is spoken as an estimated mass in the locale's unit. Times are read in the
    // calendar's zone.
    QString accessibilitySummary(const QString& title, const QString& unit, Measure measure, const Calendar& calendar,
        const LocaleFormat& locale) const;

    friend bool operator==(const DaySeries&, const DaySeries&) = default;
};

} // namespace stelvane
