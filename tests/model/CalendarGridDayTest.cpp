/*
 * Checks the pages of a month calendar: which days fill the cells, where each day begins, how
 * weekday names are ordered and how months are numbered. A page consists of whole weeks, so days
 * of the neighbouring months pad it where needed and are flagged as outside. Zones whose clocks
 * skip midnight are included because a day's start is an instant found through the calendar, not a
 * fixed 00:00. Unreadable dates give an empty page, month number 0 or no month start.
 */
#include "app/model/CalendarGridDay.h"
#include "tests/model/DayChartSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace stelvane;
using namespace Qt::Literals::StringLiterals;
using stelvane::test::at;
using stelvane::test::calendarIn;

namespace {

Calendar berlin(Qt::DayOfWeek firstWeekday)
{
    return calendarIn("Europe/Berlin").withFirstWeekday(firstWeekday);
}

QList<int> dayNumbers(const QList<CalendarGridDay>& days)
{
    QList<int> numbers;
    for (const CalendarGridDay& day : days) {
        numbers.append(day.dayNumber);
    }
    return numbers;
}

int outsideCount(const QList<CalendarGridDay>& days)
{
    return static_cast<int>(
        std::count_if(days.begin(), days.end(), [](const auto& day) { return !day.isInVisibleMonth; }));
}

} // namespace

TEST(CalendarWeekday, SundayFirstNumbering)
{
    // Qt counts from Monday as 1 to Sunday as 7. Here Sunday is 1, so Monday to Saturday move up
    // by one and Sunday wraps around.
    const std::pair<Qt::DayOfWeek, int> rows[]
        = {{Qt::Sunday, 1}, {Qt::Monday, 2}, {Qt::Wednesday, 4}, {Qt::Saturday, 7}};
    for (const auto& [qtDay, number] : rows) {
        EXPECT_EQ(sundayFirstWeekday(qtDay), number) << qtDay;
    }
}

TEST(MonthDays, February2026WithMondayFirst)
{
    const QList<CalendarGridDay> days = monthDays(at("2026-02-14T15:30:00+01:00"), berlin(Qt::Monday));
    // 1 February 2026 is a Sunday, the last column of a Monday week: 6 leading days and 28 of the
    // month make 34, and one day of March fills the fifth week to 35.
    ASSERT_EQ(days.size(), 35);
    EXPECT_EQ(days.front(), (CalendarGridDay{at("2026-01-26T00:00:00+01:00"), 26, false}));
    EXPECT_EQ(days.back(), (CalendarGridDay{at("2026-03-01T00:00:00+01:00"), 1, false}));
    for (qsizetype i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i].isInVisibleMonth, i >= 6 && i < 34) << i;
    }
    EXPECT_EQ(dayNumbers(days.first(7)), (QList<int>{26, 27, 28, 29, 30, 31, 1}));
}

TEST(MonthDays, PageSizeFollowsLeadingDays)
{
    struct Row {
        const char* date;
        Qt::DayOfWeek firstWeekday;
        qsizetype cells;
        int outside;
        QList<int> tail; // the last five day numbers
    };
    // In the March row, 6 leading days and 31 of the month make 37, so a sixth week is needed and
    // 42 - 37 = 5 days of April follow: 6 + 5 = 11 outside.
    const Row rows[] = {
        // February 2026 begins on a Sunday: no leading days, four whole weeks.
        {"2026-02-10T12:00:00+01:00", Qt::Sunday, 28, 0, {24, 25, 26, 27, 28}},
        // March 2026 begins on a Sunday, the last day of a Monday week: six leading, 42 cells.
        {"2026-03-10T12:00:00+01:00", Qt::Monday, 42, 11, {1, 2, 3, 4, 5}},
    };
    for (const Row& row : rows) {
        const QList<CalendarGridDay> days = monthDays(at(row.date), berlin(row.firstWeekday));
        ASSERT_EQ(days.size(), row.cells) << row.date;
        EXPECT_EQ(outsideCount(days), row.outside) << row.date;
        EXPECT_EQ(dayNumbers(days.last(5)), row.tail) << row.date;
    }
}

TEST(MonthDays, AnyDateOfTheMonthGivesTheSamePage)
{
    const Calendar calendar = berlin(Qt::Monday);
    // Cells hold the start of each day and not the time passed in, so the first instant of the
    // month and its last second must give equal pages.
    const QList<CalendarGridDay> page = monthDays(at("2026-02-01T00:00:00+01:00"), calendar);
    for (const char* date : {"2026-02-14T15:30:00+01:00", "2026-02-28T23:59:59+01:00"}) {
        EXPECT_EQ(monthDays(at(date), calendar), page) << date;
    }
}

TEST(MonthDays, DayWithoutMidnightStartsAtItsFirstHour)
{
    // Brazil's clocks jumped from midnight to 01:00 on 4 November 2018.
    const Calendar calendar = calendarIn("America/Sao_Paulo");
    const QList<CalendarGridDay> days = monthDays(at("2018-11-20T12:00:00-02:00"), calendar);
    ASSERT_EQ(days.size(), 35); // Thursday the 1st: three leading days
    EXPECT_EQ(days[3], (CalendarGridDay{at("2018-11-01T00:00:00-03:00"), 1, true}));
    // The offset changes within the page, from -03:00 to -02:00 on the 4th, which begins at 01:00.
    // Stepping on from there by 86,400 seconds would put the 5th at 01:00 as well, but the next
    // cell must be back at midnight.
    EXPECT_EQ(days[6], (CalendarGridDay{at("2018-11-04T01:00:00-02:00"), 4, true}));
    EXPECT_EQ(days[7], (CalendarGridDay{at("2018-11-05T00:00:00-02:00"), 5, true}));
    EXPECT_EQ(dayNumbers(days),
        (QList<int>{29, 30, 31, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
            25, 26, 27, 28, 29, 30, 1, 2}));
}

TEST(MonthDays, DateTheCalendarCannotReadGivesNoPage)
{
    EXPECT_TRUE(monthDays(Date{test::notANumber}, berlin(Qt::Monday)).isEmpty());
    EXPECT_TRUE(monthDays(Date{test::infinity}, berlin(Qt::Monday)).isEmpty());
}

TEST(WeekdaySymbols, RotateToTheFirstWeekday)
{
    const QStringList week{u"Sun"_s, u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s};
    struct Row {
        int firstWeekday;
        QStringList expected;
    };
    // The rotation is firstWeekday - 1 modulo 7, brought to zero or above, which the plain % of
    // C++ does not do for negative numbers. 0 gives -1 and so 6, and Saturday leads; 9 gives 8 and
    // so 1, and Monday leads; -6 gives -7 and so 0.
    const Row rows[] = {
        {1, week},
        {2, {u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s}},
        {0, {u"Sat"_s, u"Sun"_s, u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s}},
        {9, {u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s}},
        {-6, week},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(orderedWeekdaySymbols(week, row.firstWeekday), row.expected) << row.firstWeekday;
    }
    // A list that does not hold seven names comes back as it was, here with six and with eight.
    for (const QStringList& odd : {week.first(6), week + QStringList{u"Extra"_s}}) {
        EXPECT_EQ(orderedWeekdaySymbols(odd, 2), odd);
    }
}

TEST(MonthIndex, ConsecutiveMonthsDifferByOne)
{
    const Calendar calendar = berlin(Qt::Monday);
    // Months are numbered as 12 × year + month, so December 2025 is 24312 and January 2026 is
    // 24313, with no gap at the turn of the year.
    EXPECT_EQ(
        monthIndex(at("2026-01-01T00:00:00+01:00"), calendar) - monthIndex(at("2025-12-31T23:59:00+01:00"), calendar),
        1);
    EXPECT_EQ(
        monthIndex(at("2026-03-31T12:00:00+02:00"), calendar) - monthIndex(at("2026-02-01T00:00:00+01:00"), calendar),
        1);
    EXPECT_EQ(monthIndex(Date{test::notANumber}, calendar), 0);
}

TEST(MonthStart, ByDateAndByMonthNumber)
{
    struct Row {
        const char* name;
        const char* zone;
        const char* date;
        const char* start;
    };
    const Row rows[] = {
        {"December", "Europe/Berlin", "2025-12-31T23:59:00+01:00", "2025-12-01T00:00:00+01:00"},
        {"January", "Europe/Berlin", "2026-01-01T00:00:00+01:00", "2026-01-01T00:00:00+01:00"},
        {"across a change to summer time", "Europe/Berlin", "2026-03-31T12:00:00+02:00", "2026-03-01T00:00:00+01:00"},
        // Asuncion skipped midnight of 1 October 2017: that day began at 01:00.
        {"a first day without midnight", "America/Asuncion", "2017-10-20T12:00:00-03:00", "2017-10-01T01:00:00-03:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Calendar calendar = calendarIn(row.zone);
        EXPECT_EQ(monthStart(at(row.date), calendar), at(row.start));
        // monthStartAt undoes monthIndex: the way through the number must lead to the same instant
        // as monthStart.
        EXPECT_EQ(monthStartAt(monthIndex(at(row.date), calendar), calendar), at(row.start));
    }
    // Month numbers below zero: June of 1 BC is 12 × (−1) + 6.
    EXPECT_EQ(
        monthStartAt(-6, calendarIn("UTC")), Date::fromDateTime(QDateTime(QDate(-1, 6, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_EQ(monthStart(Date{test::notANumber}, calendarIn("Europe/Berlin")), std::nullopt);
    // Month numbers this large belong to years that no QDate can express, so the result is empty
    // and not a wrapped-around year.
    EXPECT_EQ(monthStartAt(std::numeric_limits<qint64>::max(), calendarIn("Europe/Berlin")), std::nullopt);
    EXPECT_EQ(monthStartAt(std::numeric_limits<qint64>::min(), calendarIn("Europe/Berlin")), std::nullopt);
}
