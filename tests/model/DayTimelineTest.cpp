/*
 * Builds day timelines from sessions and checks the results against tables of expected values.
 * Sessions, a moment and a calendar go into DayTimeline::make, which picks the day, clips and
 * sorts the sessions, and stacks overlaps into lanes. The resulting segments then feed the drawing
 * bands and the spoken texts. Positions are seconds on the day's clock from 0 to 86,400, so
 * daylight saving rows depend on the calendar's zone matching the offsets in the time strings. The
 * band tests skip make and put segments into a timeline by hand.
 */
#include "app/model/DayTimeline.h"

#include "DayChartSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace stelvane;
using namespace stelvane::test;

namespace {

// The score defaults to 80, which is why rows that give only times expect 80 in their segments.
DayTimeline::Session session(const QUuid& id, const char* start, const char* end, qint64 score = 80)
{
    return {id, at(start), at(end), score};
}

// Builds a segment without make, so a test can hold a reversed range; make itself turns an end
// before the start into a segment of zero length. Only start and end vary between calls.
DayTimelineSegment span(double start, double end)
{
    return {idA, start, end, 80, false, false, 0, Date{start}, Date{end}};
}

// Start and end are clock seconds within the day, so 09:30 is 34,200. The session's full dates are
// not listed here, because the test compares those with the source session.
struct Placed {
    QUuid id;
    double start;
    double end;
    qint64 score;
    bool clippedAtStart;
    bool clippedAtEnd;
    qint64 lane;
};

} // namespace

TEST(DayTimeline, ClipsSessionsToTheDayAndStacksOverlapsFirstFit)
{
    struct Row {
        const char* name;
        // A moment inside the wanted day, not its midnight: make has to find the start of the day
        // itself.
        const char* day;
        QList<DayTimeline::Session> sessions;
        // Listed in the order make must return them, by start and then by identifier text,
        // whatever the order of the input sessions.
        std::vector<Placed> segments;
        // Stays at 1 for a day without sessions, so the count never drops to zero.
        qint64 laneCount;
    };
    // In the first-fit row, A runs 09:00 to 10:00 in lane 0 and B starts at 09:30, so it needs
    // lane 1. C starts at 10:15, when A has ended, and goes back to lane 0 although B is still
    // running: three segments, two lanes. On the spring day 04:00 is position 14,400 with only
    // three hours elapsed since midnight; on the autumn day the second 02:30 is 9,000 although
    // three and a half hours have passed.
    const Row rows[] = {
        {"no sessions", "2024-06-12T12:00:00+02:00", {}, {}, 1},
        {"from the evening before", "2024-06-12T12:00:00+02:00",
            {session(idA, "2024-06-11T23:00:00+02:00", "2024-06-12T01:00:00+02:00")},
            {{idA, 0, 3600, 80, true, false, 0}}, 1},
        {"into the next day", "2024-06-12T12:00:00+02:00",
            {session(idA, "2024-06-12T23:30:00+02:00", "2024-06-13T00:30:00+02:00")},
            {{idA, 84'600, 86'400, 80, false, true, 0}}, 1},
        {"touching sessions share a lane", "2024-06-12T12:00:00+02:00",
            {session(idB, "2024-06-12T10:00:00+02:00", "2024-06-12T11:00:00+02:00"),
                session(idA, "2024-06-12T09:00:00+02:00", "2024-06-12T10:00:00+02:00")},
            {{idA, 32'400, 36'000, 80, false, false, 0}, {idB, 36'000, 39'600, 80, false, false, 0}}, 1},
        {"an overlap opens a lane; a later session takes the first free one", "2024-06-12T12:00:00+02:00",
            {session(idC, "2024-06-12T10:15:00+02:00", "2024-06-12T11:00:00+02:00"),
                session(idB, "2024-06-12T09:30:00+02:00", "2024-06-12T10:30:00+02:00"),
                session(idA, "2024-06-12T09:00:00+02:00", "2024-06-12T10:00:00+02:00")},
            {{idA, 32'400, 36'000, 80, false, false, 0}, {idB, 34'200, 37'800, 80, false, false, 1},
                {idC, 36'900, 39'600, 80, false, false, 0}},
            2},
        {"equal starts go by identifier text", "2024-06-12T12:00:00+02:00",
            {session(idB, "2024-06-12T09:00:00+02:00", "2024-06-12T09:30:00+02:00"),
                session(idA, "2024-06-12T09:00:00+02:00", "2024-06-12T10:00:00+02:00")},
            {{idA, 32'400, 36'000, 80, false, false, 0}, {idB, 32'400, 34'200, 80, false, false, 1}}, 2},
        // Ending at the opening midnight or starting at the closing one misses the day; starting
        // inside it is enough, even with no length or an end before the start.
        {"sessions at the day's edges", "2024-06-12T12:00:00+02:00",
            {session(idA, "2024-06-11T22:00:00+02:00", "2024-06-12T00:00:00+02:00"),
                session(idB, "2024-06-12T00:00:00+02:00", "2024-06-12T00:00:00+02:00"),
                session(idC, "2024-06-12T23:00:00+02:00", "2024-06-12T22:00:00+02:00"),
                session(idA, "2024-06-13T00:00:00+02:00", "2024-06-13T01:00:00+02:00")},
            {{idB, 0, 0, 80, false, false, 0}, {idC, 82'800, 82'800, 80, false, false, 0}}, 1},
        {"scores are clamped", "2024-06-12T12:00:00+02:00",
            {session(idA, "2024-06-12T09:00:00+02:00", "2024-06-12T10:00:00+02:00", 120),
                session(idB, "2024-06-12T11:00:00+02:00", "2024-06-12T12:00:00+02:00", -5)},
            {{idA, 32'400, 36'000, 100, false, false, 0}, {idB, 39'600, 43'200, 0, false, false, 0}}, 1},
        // The clock skips 02:00 to 03:00: positions follow the clock, not the time since midnight.
        {"across both midnights of a spring-forward day", "2024-03-31T12:00:00+02:00",
            {session(idA, "2024-03-30T23:00:00+01:00", "2024-03-31T04:00:00+02:00"),
                session(idB, "2024-03-31T22:00:00+02:00", "2024-04-01T01:00:00+02:00")},
            {{idA, 0, 14'400, 80, true, false, 0}, {idB, 79'200, 86'400, 80, false, true, 0}}, 1},
        {"into a fall-back day, ending in the repeated hour", "2024-10-27T12:00:00+01:00",
            {session(idA, "2024-10-26T23:00:00+02:00", "2024-10-27T02:30:00+01:00")},
            {{idA, 0, 9000, 80, true, false, 0}}, 1},
    };
    // The offsets in the rows are Berlin's, +01:00 in winter and +02:00 in summer. In another zone
    // the midnights would move and the clipping would change.
    const Calendar calendar = calendarIn("Europe/Berlin");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DayTimeline timeline = DayTimeline::make(row.sessions, at(row.day), calendar);
        // The timeline stores the day's first moment, not the noon that was passed in.
        EXPECT_EQ(timeline.day, calendar.startOfDay(at(row.day)));
        EXPECT_EQ(timeline.laneCount, row.laneCount);
        // Stops the test on a wrong count, since the loop below indexes the actual list by the
        // expected one.
        ASSERT_EQ(timeline.segments.size(), qsizetype(row.segments.size()));
        for (size_t i = 0; i < row.segments.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "segment " << i);
            const DayTimelineSegment& actual = timeline.segments[qsizetype(i)];
            const Placed& expected = row.segments[i];
            EXPECT_EQ(actual.sessionID, expected.id);
            // Exact comparison is fine here: the positions are whole seconds, which a double holds
            // without rounding.
            EXPECT_EQ(actual.start, expected.start);
            EXPECT_EQ(actual.end, expected.end);
            EXPECT_EQ(actual.score, expected.score);
            EXPECT_EQ(actual.clippedAtStart, expected.clippedAtStart);
            EXPECT_EQ(actual.clippedAtEnd, expected.clippedAtEnd);
            EXPECT_EQ(actual.lane, expected.lane);
            // Finds the session by identifier because make reorders and drops sessions, so indexes
            // do not correspond. One row uses idA twice, but neither of those sessions reaches the
            // day, so the lookup stays unambiguous.
            const auto source = std::find_if(
                row.sessions.cbegin(), row.sessions.cend(), [&](const auto& s) { return s.sessionID == expected.id; });
            ASSERT_NE(source, row.sessions.cend());
            // Clipping changes only the positions. The dates remain those of the whole session,
            // which the spoken label needs for its times and duration.
            EXPECT_EQ(actual.startDate, source->startDate);
            EXPECT_EQ(actual.endDate, source->endDate);
        }
    }
}

TEST(DayTimeline, BandsKeepTheMinimumWidthAndTheRightEdge)
{
    struct Row {
        const char* name;
        double width;
        // May be zero, negative or NaN; none of these may widen a band or spoil its width.
        double minimumWidth;
        double start;
        double end;
        double x;
        double bandWidth;
    };
    // A width of 864 makes one second 0.01 units, so 36,000 s lands at 360 and an hour is 36 wide.
    // The minute at 86,340 would start at 863.4 and end at 867.4 once widened to 4, so it moves
    // left to 860. A minimum of 1000 is cut to the drawing's 864.
    const Row rows[] = {
        {"a minute widened to the minimum", 864, 4, 36'000, 36'060, 360, 4},
        {"widened at the right edge moves left", 864, 4, 86'340, 86'400, 860, 4},
        {"an hour keeps its own width", 864, 0, 36'000, 39'600, 360, 36},
        {"the whole day", 864, 4, 0, 86'400, 0, 864},
        {"a minimum wider than the drawing", 864, 1000, 0, 60, 0, 864},
        {"a NaN minimum is ignored", 864, notANumber, 36'000, 39'600, 360, 36},
        {"a reversed segment gets the minimum", 864, 4, 39'600, 36'000, 396, 4},
        {"a reversed segment without a minimum", 864, -2, 39'600, 36'000, 396, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DayTimelineSegment segment = span(row.start, row.end);
        const DayTimeline timeline{.day = {}, .segments = {segment}, .laneCount = 1};
        const auto bands = timeline.bands(row.width, row.minimumWidth);
        // Guards the access to bands[0] below.
        ASSERT_EQ(bands.size(), 1);
        EXPECT_EQ(bands[0].segment, segment);
        // Scaling seconds to drawing units can round in the last bits, hence the tolerant
        // comparison.
        EXPECT_DOUBLE_EQ(bands[0].x, row.x);
        EXPECT_DOUBLE_EQ(bands[0].width, row.bandWidth);
    }

    // A width that is not positive gives no bands even with a segment present. NaN needs its own
    // case because a check written as width <= 0 is false for it.
    const DayTimeline oneSegment{.day = {}, .segments = {span(0, 3600)}, .laneCount = 1};
    for (const double width : {0.0, -10.0, notANumber}) {
        SCOPED_TRACE(width);
        EXPECT_TRUE(oneSegment.bands(width, 4).isEmpty());
    }
    EXPECT_TRUE(DayTimeline{}.bands(864, 4).isEmpty());
}

TEST(DayTimeline, HourLabelsClampToTheDay)
{
    struct Row {
        const char* locale;
        int hour;
        QString expected;
    };
    // Hours below 0 read as 0 and hours above 23 as 23, so the closing edge, 24, is 11 PM and not
    // 12 AM. The locale decides between 12 and 24 hour forms and adds any suffix. A narrow
    // no-break space stands before AM and PM; an ordinary space would not compare equal.
    const Row rows[] = {
        {"en_US", -3, QStringLiteral("12\u202FAM")},
        {"en_US", 0, QStringLiteral("12\u202FAM")},
        {"en_US", 15, QStringLiteral("3\u202FPM")},
        {"en_US", 24, QStringLiteral("11\u202FPM")},
        {"en_US", 30, QStringLiteral("11\u202FPM")},
        {"en_GB", 15, QStringLiteral("15")},
        {"de_DE", 7, QStringLiteral("07 Uhr")},
    };
    // The label is the hour in the calendar's own zone, whatever the process runs in.
    for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
        const Calendar calendar = calendarIn(zone);
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << zone << " " << row.locale << " " << row.hour);
            EXPECT_EQ(DayTimeline::hourLabel(row.hour, calendar, localeNamed(row.locale)), row.expected);
        }
    }
}

TEST(DayTimeline, SpokenTexts)
{
    const Calendar calendar = calendarIn("Europe/Berlin");
    // The first session is clipped at the opening midnight and the third at the closing one. The
    // second and third overlap from 10:00 to 10:30. They are already in start order, so segment
    // indexes match session indexes.
    const QList<DayTimeline::Session> sessions{
        session(idA, "2024-03-30T23:00:00+01:00", "2024-03-31T04:00:00+02:00", 80),
        session(idB, "2024-03-31T09:00:00+02:00", "2024-03-31T10:30:00+02:00", 75),
        session(idC, "2024-03-31T10:00:00+02:00", "2024-04-01T01:00:00+02:00", 50),
    };
    const DayTimeline timeline = DayTimeline::make(sessions, at("2024-03-31T12:00:00+02:00"), calendar);
    // The rows below index the segments directly, so a missing one must end the test here.
    ASSERT_EQ(timeline.segments.size(), 3);

    struct Row {
        const char* locale;
        qsizetype segment;
        QString expected;
    };
    // Durations are the whole session's: the night before lasted four hours, across the
    // skipped hour, and the last session runs on to one in the morning.
    const Row rows[] = {
        {"en_US", 0,
            QStringLiteral("11:00\u202FPM \u2013 4:00\u202FAM, 4h, score 80 percent, started before midnight")},
        {"en_US", 1, QStringLiteral("9:00\u202FAM \u2013 10:30\u202FAM, 1h 30m, score 75 percent")},
        {"en_US", 2,
            QStringLiteral("10:00\u202FAM \u2013 1:00\u202FAM, 15h, score 50 percent, continues past midnight")},
        {"de_DE", 1, QStringLiteral("09:00 \u2013 10:30, 1h 30m, score 75 percent")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.locale << " " << row.segment);
        EXPECT_EQ(timeline.segments[row.segment].accessibilityLabel(calendar, localeNamed(row.locale)), row.expected);
    }

    // No session above crosses both midnights, so a copy gets the second flag by hand. The closing
    // note comes before the opening one.
    DayTimelineSegment both = timeline.segments[0];
    both.clippedAtEnd = true;
    EXPECT_TRUE(both.accessibilityLabel(calendar, localeNamed("en_GB"))
            .endsWith(QStringLiteral(", continues past midnight, started before midnight")));

    // Overlapping segments count in full: 4h + 1h 30m + 14h.
    EXPECT_EQ(timeline.accessibilitySummary(),
        QStringLiteral("Day timeline, midnight to midnight. 3 sessions, 19h 30m monitored."));
    // The summary adds up clock positions, not whole sessions: the last session counts 14h here
    // although its label says 15h. With a single session the noun must turn singular.
    const DayTimeline single = DayTimeline::make({sessions[1]}, at("2024-03-31T12:00:00+02:00"), calendar);
    EXPECT_EQ(single.accessibilitySummary(),
        QStringLiteral("Day timeline, midnight to midnight. 1 session, 1h 30m monitored."));
    // An empty day gets its own sentence instead of a count of zero.
    EXPECT_EQ(DayTimeline::make({}, at("2024-03-31T12:00:00+02:00"), calendar).accessibilitySummary(),
        QStringLiteral("Day timeline, midnight to midnight. No sessions recorded on this day."));
}
