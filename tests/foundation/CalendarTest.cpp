/*
 * Checks calendar arithmetic in real time zones, above all around the nights when clocks change:
 * day starts, wall-clock times, added days, components, weeks and week counts. Most tests walk a
 * table of rows, build a calendar for the row's zone and compare its answer with an instant
 * written with an explicit offset. That offset matters, because it alone tells the two passes of a
 * repeated hour apart. Lookups that can fail return an optional, and the tests also feed them
 * invalid and non-finite input.
 */
#include "app/foundation/Calendar.h"
#include "tests/support/TestCalendar.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using stelvane::Calendar;
using stelvane::Date;
using stelvane::DateComponents;
using stelvane::DateInterval;
using stelvane::IsoWeek;
using stelvane::test::calendarIn;

namespace {

// An instant written as ISO 8601 with its offset, so expectations read like wall clocks.
Date at(const char* iso)
{
    const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    // A mistyped instant in a table fails here with its text, instead of showing up as a puzzling
    // mismatch later.
    EXPECT_TRUE(parsed.isValid()) << iso;
    return Date::fromDateTime(parsed);
}

} // namespace

TEST(Calendar, DaysStartAtLocalMidnightOrTheFirstTimeAfterASkippedOne)
{
    struct Row {
        const char* name;
        const char* zone;
        QDate day;
        const char* start;
        // Real time from this day's start to the next one's, not a difference of wall-clock
        // readings.
        double hoursLong;
    };
    const Row rows[] = {
        {"ordinary day", "Europe/Berlin", QDate(2024, 6, 1), "2024-06-01T00:00:00+02:00", 24},
        {"spring forward", "Europe/Berlin", QDate(2024, 3, 31), "2024-03-31T00:00:00+01:00", 23},
        {"fall back", "Europe/Berlin", QDate(2024, 10, 27), "2024-10-27T00:00:00+02:00", 25},
        {"spring forward", "America/New_York", QDate(2024, 3, 10), "2024-03-10T00:00:00-05:00", 23},
        {"fall back", "America/New_York", QDate(2024, 11, 3), "2024-11-03T00:00:00-04:00", 25},
        {"midnight skipped", "America/Sao_Paulo", QDate(2018, 11, 4), "2018-11-04T01:00:00-02:00", 23},
        {"midnight repeated", "America/Sao_Paulo", QDate(2019, 2, 16), "2019-02-16T00:00:00-02:00", 25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.name);
        const Calendar calendar = calendarIn(row.zone);
        const auto start = calendar.startOfDay(row.day);
        const auto next = calendar.startOfDay(row.day.addDays(1));
        ASSERT_TRUE(start && next);
        EXPECT_EQ(*start, at(row.start));
        // For the skipped midnight, 01:00 to the next 00:00 is 23 hours. For 16 February 2019 the
        // offset goes from -02:00 to -03:00 between the two starts, which makes 25.
        EXPECT_DOUBLE_EQ(next->secondsSince(*start), row.hoursLong * 3600);
        // Any instant of the day leads back to the same start.
        EXPECT_EQ(calendar.startOfDay(next->addingSeconds(-1)), start);
        EXPECT_EQ(calendar.startOfDay(*start), start);
    }
}

TEST(Calendar, WallClockTimesInGapsTakeTheNextExistingTimeAndRepeatsTheFirst)
{
    struct Row {
        const char* name;
        const char* zone;
        QDate day;
        QTime time;
        const char* expected;
    };
    // 02:30 on 31 March does not exist in Berlin, and the answer is 03:00, the end of the gap, not
    // 03:30. On 27 October 02:30 comes twice, and +02:00 marks the first pass.
    const Row rows[] = {
        {"plain", "Europe/Berlin", QDate(2024, 6, 1), QTime(19, 0), "2024-06-01T19:00:00+02:00"},
        {"skipped hour", "Europe/Berlin", QDate(2024, 3, 31), QTime(2, 30), "2024-03-31T03:00:00+02:00"},
        {"repeated hour", "Europe/Berlin", QDate(2024, 10, 27), QTime(2, 30), "2024-10-27T02:30:00+02:00"},
        {"skipped hour", "America/New_York", QDate(2024, 3, 10), QTime(2, 15), "2024-03-10T03:00:00-04:00"},
        {"repeated hour", "America/New_York", QDate(2024, 11, 3), QTime(1, 45), "2024-11-03T01:45:00-04:00"},
        {"skipped midnight", "America/Sao_Paulo", QDate(2018, 11, 4), QTime(0, 0), "2018-11-04T01:00:00-02:00"},
        {"after the gap", "America/Sao_Paulo", QDate(2018, 11, 4), QTime(19, 0), "2018-11-04T19:00:00-02:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.name);
        EXPECT_EQ(calendarIn(row.zone).date(row.day, row.time), at(row.expected));
    }
    // An invalid date gives an empty result, not some default instant.
    EXPECT_FALSE(calendarIn("Europe/Berlin").date(QDate(), QTime(1, 0)));
}

TEST(Calendar, AddingDaysMovesTheWallClockNotTwentyFourHours)
{
    const Calendar berlin = calendarIn("Europe/Berlin");
    const Date saturdayNoon = at("2024-03-30T12:00:00.250+01:00");
    // Only 23 real hours lie between these two noons. The 250 ms must survive the trip through the
    // wall clock.
    EXPECT_EQ(berlin.addingDays(saturdayNoon, 1), at("2024-03-31T12:00:00.250+02:00"));
    EXPECT_EQ(berlin.addingDays(at("2024-03-31T12:00:00.250+02:00"), -1), saturdayNoon);
    EXPECT_EQ(berlin.addingDays(saturdayNoon, 0), saturdayNoon);

    // The day after the Saturday's midnight has none: its first existing time follows.
    const Calendar saoPaulo = calendarIn("America/Sao_Paulo");
    EXPECT_EQ(saoPaulo.addingDays(at("2018-11-03T00:00:00-03:00"), 1), at("2018-11-04T01:00:00-02:00"));
    // The day is added to the 01:00 that is there. Nothing remembers that it once stood in for a
    // missing midnight, so going day by day can differ from adding two days at once.
    EXPECT_EQ(saoPaulo.addingDays(at("2018-11-04T01:00:00-02:00"), 1), at("2018-11-05T01:00:00-02:00"));

    EXPECT_FALSE(berlin.addingDays(Date{std::numeric_limits<double>::quiet_NaN()}, 1));
}

TEST(Calendar, ComponentsAndOrdinalsFollowTheZonesWallClock)
{
    const Calendar newYork = calendarIn("America/New_York");
    // With -05:00 this is the second 01:30 of that night. The half second must come out as
    // 500,000,000 nanoseconds.
    const auto components = newYork.components(at("2024-11-03T01:30:15.5-05:00"));
    ASSERT_TRUE(components);
    EXPECT_EQ(*components, (DateComponents{2024, 11, 3, 1, 30, 15, 500'000'000, Qt::Sunday}));

    // Ordinals run on by one from day to day, also over a skipped midnight.
    const Calendar saoPaulo = calendarIn("America/Sao_Paulo");
    // This instant and the next are one second apart, as 23:59:59 is followed directly by 01:00,
    // and yet the ordinal has to go up by one.
    const auto saturday = saoPaulo.dayOrdinal(at("2018-11-03T23:59:59-03:00"));
    const auto sunday = saoPaulo.dayOrdinal(at("2018-11-04T01:00:00-02:00"));
    const auto monday = saoPaulo.dayOrdinal(at("2018-11-05T00:00:00-02:00"));
    ASSERT_TRUE(saturday && sunday && monday);
    EXPECT_EQ(*sunday - *saturday, 1);
    EXPECT_EQ(*monday - *sunday, 1);

    // The same instant is a different day in another zone.
    const Date lateEvening = at("2024-06-01T23:30:00-04:00");
    // 23:30 at -04:00 is 03:30 UTC, which is 05:30 the next morning in Berlin.
    EXPECT_EQ(newYork.day(lateEvening), QDate(2024, 6, 1));
    EXPECT_EQ(calendarIn("Europe/Berlin").day(lateEvening), QDate(2024, 6, 2));

    // 1e300 is finite but far beyond any calendar date, so a check for NaN and infinity alone
    // would not be enough.
    for (const double bad :
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_FALSE(newYork.components(Date{bad}));
        EXPECT_FALSE(newYork.dayOrdinal(Date{bad}));
        EXPECT_FALSE(newYork.startOfDay(Date{bad}));
    }
}

// Offsets are looked up in runs, as a history's dates come: each answer must be the zone's
// own, in whichever order the instants arrive and however zones alternate, also at an instant
// that is exactly a transition.
TEST(Calendar, WallClocksAgreeWithTheZoneAcrossTransitionsInAnyOrder)
{
    const std::vector<Calendar> calendars{calendarIn("Europe/Berlin"), calendarIn("America/New_York"),
        calendarIn("Australia/Lord_Howe"), calendarIn("Asia/Kolkata"), calendarIn("UTC")};
    const qint64 first = QDateTime(QDate(2023, 3, 20), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    std::vector<qint64> instants;
    for (qint64 step = 0; step < 3400; ++step) {
        // 47 shares no factor with 60, so the samples drift through every minute of the hour
        // instead of hitting the same few.
        instants.push_back(first + step * 47 * 60'000); // every 47 minutes for about 110 days
    }
    for (const Calendar& calendar : calendars) {
        const QTimeZone& zone = calendar.timeZone();
        for (const auto& transition : zone.transitions(QDateTime::fromMSecsSinceEpoch(first, QTimeZone::utc()),
                 QDateTime::fromMSecsSinceEpoch(instants.back(), QTimeZone::utc()))) {
            const qint64 at = transition.atUtc.toMSecsSinceEpoch();
            instants.insert(instants.end(), {at - 1000, at, at + 1000});
        }
    }
    // The expected day comes straight from Qt's own zone conversion, so it shares no lookup with
    // the calendar being checked.
    const auto expectedDay = [](const Calendar& calendar, qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toTimeZone(calendar.timeZone()).date();
    };
    const auto check = [&](const std::vector<qint64>& order) {
        for (const qint64 ms : order) {
            // The calendars form the inner loop, so each lookup follows one for a different zone.
            // An offset remembered from the previous zone would show up as a wrong day.
            for (const Calendar& calendar : calendars) {
                const Date instant = Date::fromUnixSeconds(static_cast<double>(ms) / 1000.0);
                ASSERT_EQ(calendar.day(instant), expectedDay(calendar, ms))
                    << calendar.timeZone().id().constData() << " at " << ms;
            }
        }
    };
    check(instants);
    // Walking backwards catches a remembered offset that is reused for instants before the stretch
    // it holds for.
    check({instants.rbegin(), instants.rend()});
}

TEST(Calendar, WeeksBeginOnTheFirstWeekdayAndIsoWeeksOnMonday)
{
    const Date sunday = at("2025-12-28T12:00:00+01:00");
    // The interval ends where the next week starts. The same Sunday closes the week of 22 December
    // when weeks begin on Monday, and opens that of 28 December when they begin on Sunday.
    EXPECT_EQ(calendarIn("Europe/Berlin", Qt::Monday).weekInterval(sunday),
        (DateInterval{at("2025-12-22T00:00:00+01:00"), at("2025-12-29T00:00:00+01:00")}));
    EXPECT_EQ(calendarIn("Europe/Berlin", Qt::Sunday).weekInterval(sunday),
        (DateInterval{at("2025-12-28T00:00:00+01:00"), at("2026-01-04T00:00:00+01:00")}));
    // A week holding a spring-forward night is an hour short.
    EXPECT_EQ(calendarIn("America/New_York", Qt::Sunday).weekInterval(at("2024-03-12T08:00:00-04:00")),
        (DateInterval{at("2024-03-10T00:00:00-05:00"), at("2024-03-17T00:00:00-04:00")}));
    EXPECT_EQ(calendarIn("America/New_York").withFirstWeekday(Qt::Saturday).firstWeekday(), Qt::Saturday);

    struct Row {
        const char* name;
        const char* instant;
        IsoWeek expected;
    };
    // An ISO week belongs to the year that holds its Thursday. For 30 December 2024 that is 2
    // January 2025, hence week 1 of 2025; for 3 January 2021 it is 31 December 2020, hence week 53
    // of 2020.
    const Row rows[] = {
        {"Sunday closes the Monday week", "2025-12-28T23:59:00+01:00", {2025, 52}},
        {"late December in next year's week 1", "2024-12-30T08:00:00+01:00", {2025, 1}},
        {"early January in last year's week 53", "2021-01-03T08:00:00+01:00", {2020, 53}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The calendar begins its weeks on Sunday on purpose, to show that the ISO week takes no
        // notice of it.
        EXPECT_EQ(calendarIn("Europe/Berlin", Qt::Sunday).isoWeek(at(row.instant)), row.expected);
    }
}

TEST(Calendar, WholeWeeksCountOnTheWallClockAndTruncateTowardZero)
{
    const Calendar berlin = calendarIn("Europe/Berlin");
    struct Row {
        const char* name;
        const char* from;
        const char* to;
        qint64 expected;
    };
    // Over the short night the two weeks last 335 hours, and dividing by 168 would give 1 instead
    // of 2. Going back 167 hours gives 0, where rounding down would give -1.
    const Row rows[] = {
        {"two week starts", "2025-12-22T00:00:00+01:00", "2026-01-05T00:00:00+01:00", 2},
        {"backwards", "2025-12-22T00:00:00+01:00", "2025-12-08T00:00:00+01:00", -2},
        {"over a short night", "2026-03-23T00:00:00+01:00", "2026-04-06T00:00:00+02:00", 2},
        {"an hour short of a week", "2025-12-22T10:00:00+01:00", "2025-12-29T09:00:00+01:00", 0},
        {"an hour short backwards", "2025-12-22T10:00:00+01:00", "2025-12-15T11:00:00+01:00", 0},
        {"same week", "2025-12-22T00:00:00+01:00", "2025-12-28T23:00:00+01:00", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(berlin.wholeWeeks(at(row.from), at(row.to)), row.expected);
    }
}
