/*
 * Checks how recorded readings become points on a chart that runs from midnight to midnight.
 * DaySeries::make takes sessions, an instant within the day and a calendar; the points it collects
 * then feed the average, the peak and the spoken summary. The first test compares the points
 * themselves, the second fills them in by hand, and the third goes the whole way from sessions to
 * text. Rows around midnight and clock changes show that hours are read from the wall clock, not
 * counted as elapsed time.
 */
#include "app/model/DaySeries.h"

#include "DayChartSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace stelvane;
using namespace stelvane::test;

namespace {

struct ExpectedPoint {
    QUuid id;
    const char* date;
    double hour;
    double pitch;
    double added;
};

void expectPoints(const QList<DaySeriesPoint>& actual, const std::vector<ExpectedPoint>& expected)
{
    // Guards the indexing below. A failed ASSERT leaves only this function, so the caller still
    // goes on to its next row.
    ASSERT_EQ(actual.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        const DaySeriesPoint& point = actual[qsizetype(i)];
        EXPECT_EQ(point.sessionID, expected[i].id);
        EXPECT_EQ(point.date, at(expected[i].date));
        // Hours such as 10 + 1/60 have no exact binary form and may be reached by different steps,
        // hence the small tolerance. Dates are compared exactly.
        EXPECT_NEAR(point.hour, expected[i].hour, 1e-9);
        // NaN is unequal to itself, so a plain comparison would reject a pitch that is meant to
        // come through as NaN.
        EXPECT_THAT(point.pitchDegrees, testing::NanSensitiveDoubleEq(expected[i].pitch));
        EXPECT_NEAR(point.addedNeckLoadKg, expected[i].added, 1e-9);
    }
}

} // namespace

TEST(DaySeries, CollectsTheDaysReadingsOnTheWallClockAxis)
{
    struct Row {
        const char* name;
        const char* zone;
        const char* day;
        QList<DaySeries::Session> sessions;
        std::vector<ExpectedPoint> points;
        // Counts the sessions that give the day at least one point, not those passed in: the
        // second row passes three and expects 0.
        qint64 sessionCount;
    };
    // The first session starts at 23:00, so its reading at 3600 s falls exactly on midnight and
    // the one at 5400 s on 00:30. The second reaches the following midnight at 23:30 plus 1800 s.
    // A reading on midnight belongs to both days: it closes one as hour 24 and opens the next as
    // hour 0.
    const QList<DaySeries::Session> acrossMidnight{
        {idA, at("2024-06-11T23:00:00+02:00"), {{0, 4, 5.4}, {3600, 8, 6.4}, {5400, 12, 7.4}}},
        {idB, at("2024-06-12T23:30:00+02:00"), {{1800, 9, 5.4}}},
    };
    // A reading is elapsed seconds, pitch and load in kilograms. Added load is the load less 5.4,
    // held at 0: 7.9 gives 2.5, while 5.0 and NaN give 0. Sorting by elapsed time keeps equal
    // times in their given order and stays within a session: the one with idC starts first and
    // leads, although 7300 s put its point at 10:01:40, after other points. On the spring day,
    // 12,600 s after 23:00 is 03:30, plotted at 3.5 though 2.5 hours have passed since midnight.
    const Row rows[] = {
        {"no sessions", "Europe/Berlin", "2024-06-12T12:00:00+02:00", {}, {}, 0},
        {"readings outside the day, or none at all", "Europe/Berlin", "2024-06-12T12:00:00+02:00",
            {{idA, at("2024-06-11T20:00:00+02:00"), {{0, 4, 6}, {3599, 4, 6}}},
                {idB, at("2024-06-12T10:00:00+02:00"), {}}, {idC, at("2024-06-13T00:00:01+02:00"), {{0, 4, 6}}}},
            {}, 0},
        {"readings sorted by elapsed; unusable times dropped; loads above a level head", "Europe/Berlin",
            "2024-06-12T12:00:00+02:00",
            {{idA, at("2024-06-12T09:00:00+02:00"),
                {{1800, 20, 7.9}, {notANumber, 1, 9}, {0, 10, 5.0}, {infinity, 1, 9}, {900, notANumber, 5.4},
                    {2700, 3, notANumber}}}},
            {{idA, "2024-06-12T09:00:00+02:00", 9.0, 10, 0}, {idA, "2024-06-12T09:15:00+02:00", 9.25, notANumber, 0},
                {idA, "2024-06-12T09:30:00+02:00", 9.5, 20, 2.5}, {idA, "2024-06-12T09:45:00+02:00", 9.75, 3, 0}},
            1},
        {"the morning after a session that crossed midnight", "Europe/Berlin", "2024-06-12T12:00:00+02:00",
            acrossMidnight,
            {{idA, "2024-06-12T00:00:00+02:00", 0, 8, 1.0}, {idA, "2024-06-12T00:30:00+02:00", 0.5, 12, 2.0},
                {idB, "2024-06-13T00:00:00+02:00", 24, 9, 0}},
            2},
        {"the evening before: the midnight reading is hour 24", "Europe/Berlin", "2024-06-11T08:00:00+02:00",
            acrossMidnight,
            {{idA, "2024-06-11T23:00:00+02:00", 23, 4, 0}, {idA, "2024-06-12T00:00:00+02:00", 24, 8, 1.0}}, 1},
        {"the next day starts with the same midnight reading", "Europe/Berlin", "2024-06-13T08:00:00+02:00",
            acrossMidnight, {{idB, "2024-06-13T00:00:00+02:00", 0, 9, 0}}, 1},
        {"sessions by start, then identifier text; overlaps step back in time", "Europe/Berlin",
            "2024-06-12T12:00:00+02:00",
            {{idB, at("2024-06-12T10:00:00+02:00"), {{0, 1, 0}}},
                {idA, at("2024-06-12T10:00:00+02:00"), {{60, 2, 0}, {0, 3, 0}, {60, 4, 0}}},
                {idC, at("2024-06-12T08:00:00+02:00"), {{7300, 5, 0}}}},
            {{idC, "2024-06-12T10:01:40+02:00", 10 + 100.0 / 3600, 5, 0}, {idA, "2024-06-12T10:00:00+02:00", 10, 3, 0},
                {idA, "2024-06-12T10:01:00+02:00", 10 + 1.0 / 60, 2, 0},
                {idA, "2024-06-12T10:01:00+02:00", 10 + 1.0 / 60, 4, 0}, {idB, "2024-06-12T10:00:00+02:00", 10, 1, 0}},
            3},
        // 23 hours: the clock jumps from 02:00 to 03:00, and the closing midnight is still 24.
        {"across midnight into a spring-forward day", "Europe/Berlin", "2024-03-31T12:00:00+02:00",
            {{idA, at("2024-03-30T23:00:00+01:00"), {{0, 1, 0}, {3600, 2, 0}, {12'600, 3, 0}, {86'400, 4, 0}}}},
            {{idA, "2024-03-31T00:00:00+01:00", 0, 2, 0}, {idA, "2024-03-31T03:30:00+02:00", 3.5, 3, 0},
                {idA, "2024-04-01T00:00:00+02:00", 24, 4, 0}},
            1},
        // 25 hours: 02:15 happens twice and both readings sit at the same place.
        {"a fall-back day", "Europe/Berlin", "2024-10-27T12:00:00+01:00",
            {{idA, at("2024-10-27T02:15:00+02:00"), {{0, 1, 0}, {3600, 2, 0}, {81'900, 3, 0}}}},
            {{idA, "2024-10-27T02:15:00+02:00", 2.25, 1, 0}, {idA, "2024-10-27T02:15:00+01:00", 2.25, 2, 0},
                {idA, "2024-10-28T00:00:00+01:00", 24, 3, 0}},
            1},
        // São Paulo skipped midnight in 2018: the day begins at 01:00 and that is hour 0.
        {"a day without a midnight", "America/Sao_Paulo", "2018-11-04T12:00:00-02:00",
            {{idA, at("2018-11-03T23:30:00-03:00"), {{0, 1, 0}, {1800, 2, 0}, {5400, 3, 0}}}},
            {{idA, "2018-11-04T01:00:00-02:00", 0, 2, 0}, {idA, "2018-11-04T02:00:00-02:00", 2, 3, 0}}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Calendar calendar = calendarIn(row.zone);
        const DaySeries series = DaySeries::make(row.sessions, at(row.day), calendar);
        // The day may be given as any instant within it, such as 08:00 or noon; the series stores
        // its start, which is 01:00 where midnight is skipped.
        EXPECT_EQ(series.day, calendar.startOfDay(at(row.day)));
        EXPECT_EQ(series.sessionCount, row.sessionCount);
        expectPoints(series.points, row.points);
    }
}

TEST(DaySeries, AverageAndPeakWalkThePointsInOrder)
{
    // Builds points without make, one per minute from Date{0}, so the date of a peak tells which
    // point won: Date{60} is the second. The load is twice the pitch, so mixing up the two
    // measures would change the result.
    const auto seriesOf = [](std::initializer_list<double> pitches) {
        DaySeries series;
        double minute = 0;
        for (const double pitch : pitches) {
            series.points.append({.sessionID = idA,
                .hour = 9,
                .date = Date{minute * 60},
                .pitchDegrees = pitch,
                .addedNeckLoadKg = 2 * pitch});
            ++minute;
        }
        return series;
    };
    EXPECT_EQ(seriesOf({}).average(DaySeries::Measure::tilt), std::nullopt);
    EXPECT_EQ(seriesOf({}).peak(DaySeries::Measure::tilt), std::nullopt);

    // (4 + 9 + 1 + 9) / 4 is 5.75. The two nines tie and the earlier one, at 60 s, is kept, so a
    // later value must be strictly greater to replace the peak.
    const DaySeries tie = seriesOf({4, 9, 1, 9});
    EXPECT_EQ(tie.average(DaySeries::Measure::tilt), 5.75);
    EXPECT_EQ(tie.average(DaySeries::Measure::addedLoad), 11.5);
    EXPECT_EQ(tie.peak(DaySeries::Measure::tilt), (DaySeries::Peak{9, Date{60}}));
    EXPECT_EQ(tie.peak(DaySeries::Measure::addedLoad), (DaySeries::Peak{18, Date{60}}));

    // A NaN neither wins nor gives way.
    EXPECT_EQ(seriesOf({3, notANumber, 7}).peak(DaySeries::Measure::tilt), (DaySeries::Peak{7, Date{120}}));
    // Comparisons with NaN are false, so a NaN in first place is not beaten by 3 or 7 and stays
    // the peak.
    const auto stuck = seriesOf({notANumber, 3, 7}).peak(DaySeries::Measure::tilt);
    ASSERT_TRUE(stuck);
    EXPECT_TRUE(std::isnan(stuck->value));
    EXPECT_EQ(stuck->date, Date{0});
}

TEST(DaySeries, SpokenSummaries)
{
    // The average runs over readings, not over sessions: (5 + 1 + 31 + 31) / 4 = 17.0. The first
    // session listed has its 31.0 at 15:05, the second at 9:15.
    const QList<DaySeries::Session> twoSessions{
        {idB, at("2024-06-12T15:00:00-04:00"), {{300, 31.0, 8.0}}},
        {idA, at("2024-06-12T09:00:00-04:00"), {{0, 5.0, 5.4}, {600, 1.0, 6.0}, {900, 31.0, 9.0}}},
    };
    // 8.0 less 5.4 is 2.6 kg, spoken as 3. Pounds come from the unrounded figure: 5.7 becomes 6,
    // whereas a rounded 3 kg would become 7.
    const QList<DaySeries::Session> oneSession{
        {idA, at("2024-06-12T09:00:00-04:00"), {{0, 0, 8.0}, {60, 0, 8.0}}},
    };
    // The mean is 30.4 / 3 = 10.13, spoken as 10.1.
    const QList<DaySeries::Session> threeSessions{
        {idA, at("2024-06-12T09:00:00-04:00"), {{0, 10, 5.4}}},
        {idB, at("2024-06-12T10:00:00-04:00"), {{0, 10.1, 5.4}}},
        {idC, at("2024-06-12T11:00:00-04:00"), {{0, 10.3, 5.4}}},
    };
    struct Row {
        const char* name;
        QList<DaySeries::Session> sessions;
        // Chooses the clock style and the unit of mass: en_US gives pounds and en_GB kilograms,
        // while the sentences stay English even for de_DE.
        const char* locale;
        QString title;
        DaySeries::Measure measure;
        QString expected;
    };
    const Row rows[] = {
        {"nothing recorded", {}, "en_US", QStringLiteral("Head position"), DaySeries::Measure::tilt,
            QStringLiteral("Head position across the day, midnight to midnight. "
                           "A detailed timeline wasn't recorded for this day.")},
        // The tie at 31.0 names the earlier point, 9:15, although the later session is listed first.
        {"tilt in US English", twoSessions, "en_US", QStringLiteral("Head position"), DaySeries::Measure::tilt,
            QStringLiteral("Head position across the day, midnight to midnight. 2 sessions charted. "
                           "Average 17.0 degrees, highest 31.0 degrees at 9:15\u202FAM. "
                           "Times between sessions were not monitored.")},
        // The process runs in German; numbers keep their point, times follow the locale passed in.
        {"tilt with a German clock", threeSessions, "de_DE", QStringLiteral("Head position"), DaySeries::Measure::tilt,
            QStringLiteral("Head position across the day, midnight to midnight. 3 sessions charted. "
                           "Average 10.1 degrees, highest 10.3 degrees at 11:00. "
                           "Times between sessions were not monitored.")},
        {"added load in kilograms", oneSession, "en_GB", QStringLiteral("Added neck load"),
            DaySeries::Measure::addedLoad,
            QStringLiteral("Added neck load across the day, midnight to midnight. 1 session charted. "
                           "Average about 3 kilograms (estimated), highest about 3 kilograms (estimated) at 09:00. "
                           "Times between sessions were not monitored.")},
        // 2.6 kg is 5.7 lb.
        {"added load in pounds", oneSession, "en_US", QStringLiteral("Added neck load"), DaySeries::Measure::addedLoad,
            QStringLiteral("Added neck load across the day, midnight to midnight. 1 session charted. "
                           "Average about 6 pounds (estimated), highest about 6 pounds (estimated) at 9:00\u202FAM. "
                           "Times between sessions were not monitored.")},
    };
    const Calendar calendar = calendarIn("America/New_York");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DaySeries series = DaySeries::make(row.sessions, at("2024-06-12T12:00:00-04:00"), calendar);
        // The word for degrees is passed for every row, but it shows up only with tilt; added load
        // brings its own unit.
        EXPECT_EQ(series.accessibilitySummary(
                      row.title, QStringLiteral("degrees"), row.measure, calendar, localeNamed(row.locale)),
            row.expected);
    }
}
