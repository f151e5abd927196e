/*
 * Checks that a day-change source reports each new local day once, whether it comes by timer,
 * wake, clock change or zone change. The source keeps one timer aimed at the next day's start;
 * wakes and watcher signals make it compare the wall clock with its day and aim again. The tests
 * move virtual time, or the wall clock alone to imitate sleep and clock changes, and then look at
 * the reports and the pending timer. Reports start with start(), so listeners are connected before
 * it. The last test covers the calendar source, which passes a rebuilt calendar to its holders.
 */
#include "app/foundation/DayChangeSource.h"
#include "app/foundation/CalendarSource.h"
#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/VirtualScheduler.h"
#include "tests/support/FakeClockZoneWatcher.h"
#include "tests/support/TestCalendar.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace stelvane {
namespace {

using std::chrono::milliseconds;

Date at(const char* iso)
{
    const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    EXPECT_TRUE(parsed.isValid()) << iso;
    return Date::fromDateTime(parsed);
}

using test::calendarIn;

using FakeWatcher = test::FakeClockZoneWatcher;

// A day-change source on virtual time that notes the wall clock of every report.
struct Rig {
    // An empty builder leaves the calendar fixed, so only tests about a zone change pass one in.
    Rig(const char* zone, const char* start, CalendarSource::Builder builder = {})
        : scheduler(at(start))
        , calendar(calendarIn(zone), std::move(builder))
        , source(scheduler, calendar, watcher)
    {
        QObject::connect(&source, &DayChangeSource::dayChanged, [this] { reports.append(scheduler.now()); });
        source.start();
    }

    // Moves virtual time to just before `moment`, then onto it.
    void advanceTo(Date moment)
    {
        const qsizetype before = reports.size();
        // Stops 1 ms short to prove that nothing comes early, then the last step crosses the
        // moment. `moment` must lie ahead of the scheduler's present time.
        scheduler.advanceSeconds(moment.secondsSince(scheduler.now()) - 0.001);
        EXPECT_EQ(reports.size(), before) << "reported before the day began";
        EXPECT_EQ(scheduler.pendingCount(), 1U);
        scheduler.advanceSeconds(0.001);
    }

    VirtualScheduler scheduler;
    FakeWatcher watcher;
    CalendarSource calendar;
    // Declared after the scheduler, watcher and calendar it refers to, so it is built after them
    // and destroyed before them.
    DayChangeSource source;
    QList<Date> reports;
};

void expectNear(Date actual, Date expected)
{
    // Going forward in steps of a millisecond leaves tiny rounding errors in the doubles, so exact
    // equality would be too strict.
    EXPECT_NEAR(actual.secondsSinceReference, expected.secondsSinceReference, 1e-6);
}

// Days of 23 and 25 hours and a day without a midnight, each with the next two day starts.
const struct ZoneRow {
    const char* name;
    const char* zone;
    const char* start;
    // The first day start after `start`, with `secondDay` the one after it. They lie 23 or 25
    // hours apart, so a timer that just adds 24 hours would miss the second.
    const char* firstDay;
    const char* secondDay;
} zoneRows[] = {
    {"into a 23-hour day", "Europe/Berlin", "2024-03-30T20:00:00+01:00", "2024-03-31T00:00:00+01:00",
        "2024-04-01T00:00:00+02:00"},
    {"into a 25-hour day", "Europe/Berlin", "2024-10-26T20:00:00+02:00", "2024-10-27T00:00:00+02:00",
        "2024-10-28T00:00:00+01:00"},
    {"through a 25-hour day", "America/New_York", "2024-11-02T09:30:00-04:00", "2024-11-03T00:00:00-04:00",
        "2024-11-04T00:00:00-05:00"},
    {"into a day that begins at 01:00", "America/Sao_Paulo", "2018-11-03T12:00:00-03:00", "2018-11-04T01:00:00-02:00",
        "2018-11-05T00:00:00-02:00"},
};

TEST(DayChangeSource, FiresAtTheStartOfEachNextDayAndHoldsOneTimerBetween)
{
    for (const auto& row : zoneRows) {
        SCOPED_TRACE(row.name);
        // No watcher at all: the timer alone carries the day.
        VirtualScheduler scheduler(at(row.start));
        CalendarSource calendar(calendarIn(row.zone));
        UnavailableClockZoneWatcher watcher;
        DayChangeSource source(scheduler, calendar, watcher);
        QList<Date> reports;
        QObject::connect(&source, &DayChangeSource::dayChanged, [&] { reports.append(scheduler.now()); });
        source.start();
        // A second start() must not set a second timer.
        source.start();
        EXPECT_EQ(scheduler.pendingCount(), 1U);

        for (const Date day : {at(row.firstDay), at(row.secondDay)}) {
            const qsizetype before = reports.size();
            scheduler.advanceSeconds(day.secondsSince(scheduler.now()) - 0.001);
            EXPECT_EQ(reports.size(), before);
            EXPECT_EQ(scheduler.pendingCount(), 1U);
            scheduler.advanceSeconds(0.001);
            ASSERT_EQ(reports.size(), before + 1);
            expectNear(reports.last(), day);
            EXPECT_EQ(source.day(), calendar.current().day(day));
            // The timer that fired has been replaced by exactly one for the following day.
            EXPECT_EQ(scheduler.pendingCount(), 1U);
        }
    }
}

TEST(DayChangeSource, InEachZoneASleepPastMidnightReportsAtOnceAndAZoneChangeAimsAtTheNewZone)
{
    for (const auto& row : zoneRows) {
        SCOPED_TRACE(row.name);
        // The Tokyo builder is not used until the zone signal further down; up to then the row's
        // own zone applies.
        Rig rig(row.zone, row.start, [] { return calendarIn("Asia/Tokyo"); });
        // Asleep from the evening until two hours into the next day.
        rig.scheduler.setWallClock(at(row.firstDay).addingSeconds(2 * 3600));
        // The wall clock jumped but the pending timer did not, so without this call the day would
        // be noticed late.
        rig.source.systemDidWake();
        ASSERT_EQ(rig.reports.size(), 1);
        EXPECT_EQ(rig.source.nextDayStart(), at(row.secondDay));
        rig.advanceTo(at(row.secondDay));
        ASSERT_EQ(rig.reports.size(), 2);
        expectNear(rig.reports.last(), at(row.secondDay));

        Q_EMIT rig.watcher.timeZoneChanged();
        // A zone change reports even if the date stays the same. In the first row midnight on 1
        // April in Berlin is 07:00 on 1 April in Tokyo, and the count still goes up.
        ASSERT_EQ(rig.reports.size(), 3);
        const Calendar tokyo = calendarIn("Asia/Tokyo");
        // Worked out from the Tokyo calendar itself. In the first row this is 17 hours ahead, not
        // the 24 that Berlin's next midnight would be.
        const Date tokyoNext = *tokyo.startOfDay(tokyo.day(rig.scheduler.now())->addDays(1));
        EXPECT_EQ(rig.source.nextDayStart(), tokyoNext);
        rig.advanceTo(tokyoNext);
        ASSERT_EQ(rig.reports.size(), 4);
        expectNear(rig.reports.last(), tokyoNext);
    }
}

TEST(DayChangeSource, AWakeOrAClockSetPastMidnightReportsOnceAtOnce)
{
    const struct {
        const char* name;
        bool byWake;
        const char* wallClock;
        // True when the new wall clock falls on a date other than 1 June, earlier dates included.
        bool reports;
    } rows[] = {
        {"woke after midnight", true, "2024-06-02T07:00:00+02:00", true},
        {"clock set past midnight", false, "2024-06-02T00:30:00+02:00", true},
        {"clock set back a day", false, "2024-05-31T23:00:00+02:00", true},
        {"woke the same evening", true, "2024-06-01T23:00:00+02:00", false},
        {"clock moved within the day", false, "2024-06-01T21:00:00+02:00", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig("Europe/Berlin", "2024-06-01T22:00:00+02:00");
        // The timer's clock stood still while the wall clock moved.
        rig.scheduler.setWallClock(at(row.wallClock));
        if (row.byWake) {
            rig.source.systemDidWake();
        } else {
            Q_EMIT rig.watcher.clockChanged();
        }
        ASSERT_EQ(rig.reports.size(), row.reports ? 1 : 0);
        EXPECT_EQ(rig.source.day(), rig.calendar.current().day(at(row.wallClock)));
        EXPECT_EQ(rig.scheduler.pendingCount(), 1U);

        // Aimed again from the new wall clock: the next report comes at the next day's start.
        const QDate next = rig.source.day()->addDays(1);
        const Date nextStart = *rig.calendar.current().startOfDay(next);
        // A clock set back to 23:00 on 31 May has one hour to go, and a wake at 07:00 on 2 June
        // has 17. A timer left from before the jump would fire at the wrong time.
        rig.advanceTo(nextStart);
        ASSERT_EQ(rig.reports.size(), row.reports ? 2 : 1);
        expectNear(rig.reports.last(), nextStart);
    }
}

TEST(DayChangeSource, AWallClockBehindTheTimerWaitsForTheDayToBegin)
{
    Rig rig("Europe/Berlin", "2024-06-01T22:00:00+02:00");
    const Date midnight = at("2024-06-02T00:00:00+02:00");
    // Set back 10 s without notice: the timer comes while the wall clock still reads 23:59:50.
    rig.scheduler.setWallClock(rig.scheduler.now().addingSeconds(-10));
    // The timer was set for two hours, but the wall clock now starts from 21:59:50. It fires at
    // 23:59:50, must stay silent and has to wait again for the 10 s that remain.
    rig.scheduler.advanceSeconds(2 * 3600);
    EXPECT_TRUE(rig.reports.isEmpty());
    EXPECT_EQ(rig.scheduler.pendingCount(), 1U);
    rig.scheduler.advanceSeconds(10);
    ASSERT_EQ(rig.reports.size(), 1);
    expectNear(rig.reports.last(), midnight);
}

TEST(DayChangeSource, AZoneChangeHandsOutTheNewCalendarThenReportsAndAimsAtItsMidnight)
{
    // 20:00 in Berlin is 03:00 the next day in Tokyo.
    Rig rig("Europe/Berlin", "2024-06-01T20:00:00+02:00", [] { return calendarIn("Asia/Tokyo"); });
    QList<QString> held;
    QObject holder;
    rig.calendar.addHolder(&holder, [&](const Calendar& c) {
        held.append(QString::fromUtf8(c.timeZone().id()));
        // Every holder has it before the day is reported.
        EXPECT_TRUE(rig.reports.isEmpty());
    });

    Q_EMIT rig.watcher.timeZoneChanged();
    EXPECT_EQ(held, QList<QString>{QStringLiteral("Asia/Tokyo")});
    // The calendar is replaced first and the day is reported after it, so a listener that reads
    // the calendar sees the new zone.
    ASSERT_EQ(rig.reports.size(), 1);
    EXPECT_EQ(rig.source.day(), QDate(2024, 6, 2));
    EXPECT_EQ(rig.scheduler.pendingCount(), 1U);
    const Date tokyoMidnight = at("2024-06-03T00:00:00+09:00");
    // Tokyo's midnight is 21 hours ahead, while Berlin's would have been only 4.
    EXPECT_EQ(rig.source.nextDayStart(), tokyoMidnight);
    rig.advanceTo(tokyoMidnight);
    ASSERT_EQ(rig.reports.size(), 2);
    expectNear(rig.reports.last(), tokyoMidnight);
}

TEST(DayChangeSource, NothingHappensBeforeStart)
{
    VirtualScheduler scheduler(at("2024-06-01T23:00:00+02:00"));
    CalendarSource calendar(calendarIn("Europe/Berlin"), [] { return calendarIn("Asia/Tokyo"); });
    FakeWatcher watcher;
    DayChangeSource source(scheduler, calendar, watcher);
    QSignalSpy reports(&source, &DayChangeSource::dayChanged);
    Q_EMIT watcher.clockChanged();
    Q_EMIT watcher.timeZoneChanged();
    source.systemDidWake();
    // A full day passes midnight for certain, and with no timer pending nothing can come of it.
    scheduler.advanceSeconds(86'400);
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(scheduler.pendingCount(), 0U);
    // The zone signal above did not even reload the calendar, though the builder would have given
    // Tokyo.
    EXPECT_EQ(calendar.current().timeZone().id(), "Europe/Berlin");
}

TEST(CalendarSource, HandsANewCalendarToLiveHoldersInOrder)
{
    int builds = 0;
    CalendarSource source(calendarIn("Europe/Berlin"), [&] {
        ++builds;
        return calendarIn(builds == 1 ? "America/New_York" : "Asia/Tokyo");
    });
    QStringList calls;
    QObject first;
    auto second = std::make_unique<QObject>();
    source.addHolder(&first,
        [&](const Calendar& c) { calls.append(QStringLiteral("first ") + QString::fromUtf8(c.timeZone().id())); });
    source.addHolder(second.get(),
        [&](const Calendar& c) { calls.append(QStringLiteral("second ") + QString::fromUtf8(c.timeZone().id())); });
    // Adding a holder does not call it. It hears of the next new calendar, so it must read the
    // current one itself.
    EXPECT_TRUE(calls.isEmpty());

    EXPECT_TRUE(source.reload());
    // The callback is bound to the life of this object. Once it is destroyed, the second reload
    // reaches the first holder alone, with no call to unregister.
    second.reset();
    EXPECT_TRUE(source.reload());
    EXPECT_EQ(calls,
        (QStringList{QStringLiteral("first America/New_York"), QStringLiteral("second America/New_York"),
            QStringLiteral("first Asia/Tokyo")}));
    EXPECT_EQ(source.current().timeZone().id(), "Asia/Tokyo");

    // Without a builder the calendar stays.
    CalendarSource fixed(calendarIn("Europe/Berlin"));
    QSignalSpy changed(&fixed, &CalendarSource::calendarChanged);
    // Returns false and emits nothing, so callers can tell that no new calendar was handed out.
    EXPECT_FALSE(fixed.reload());
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
} // namespace stelvane
