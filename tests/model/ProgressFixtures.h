#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/PostureSession.h"
#include "tests/support/TestCalendar.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace progress_test {

using namespace stelvane;

using stelvane::test::calendarIn;

// Berlin has daylight saving, so day boundaries are local midnights 23 or 25 hours apart.
inline Calendar berlin(Qt::DayOfWeek firstWeekday = Qt::Monday)
{
    return calendarIn("Europe/Berlin", firstWeekday);
}

// Day n of the hand-built histories. Day 0 is Wednesday 26 March 2025, so the first days
// run across the change to summer time in the night to Sunday 30 March (day 4).
inline QDate day(qint64 n)
{
    return QDate(2025, 3, 26).addDays(n);
}

inline qint64 ordinal(qint64 n)
{
    return day(n).toJulianDay();
}

// The instant the calendar's wall clock reads `time` on `date`.
inline Date at(const Calendar& calendar, QDate date, QTime time = QTime(12, 0))
{
    const auto instant = calendar.date(date, time);
    EXPECT_TRUE(instant.has_value());
    return instant.value_or(Date{});
}

inline PostureSession session(Date start, double good, double poor = 0.0, qint64 breaks = 0)
{
    return PostureSession{.startDate = start,
        .endDate = start.addingSeconds(good + poor),
        .goodPostureDuration = good,
        .poorPostureDuration = poor,
        .breaksTaken = breaks};
}

// One monitored session at noon (local) on each of the given days.
inline std::vector<PostureSession> monitoredOn(
    const Calendar& calendar, std::initializer_list<qint64> days, double seconds = 60.0)
{
    std::vector<PostureSession> sessions;
    for (const qint64 n : days) {
        sessions.push_back(session(at(calendar, day(n)), seconds));
    }
    return sessions;
}

} // namespace progress_test
