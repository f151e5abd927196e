#pragma once

#include "app/foundation/Date.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace stelvane {

// The wall-clock reading of an instant in a calendar's time zone.
struct DateComponents {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int nanosecond = 0;
    Qt::DayOfWeek weekday = Qt::Monday;

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// An ISO 8601 week: weeks begin on Monday and week 1 holds the year's first Thursday, so the
// week's year can differ from the calendar year near New Year.
struct IsoWeek {
    int year = 0;
    int week = 0;

    friend bool operator==(const IsoWeek&, const IsoWeek&) = default;
};

// A half-open span of time [start, end).
struct DateInterval {
    Date start;
    Date end;

    friend bool operator==(const DateInterval&, const DateInterval&) = default;
};

// The Gregorian calendar of one time zone, first weekday and locale, all passed in: nothing
// here reads the machine's zone or locale. Days begin at local midnight, or at the first
// existing time where midnight is skipped; day arithmetic moves the wall clock, never a fixed
// 86,400 s. A wall-clock time that a transition skips resolves to the first time after the
// gap, and one that occurs twice to its first occurrence. Functions answer nothing for
// instants that are not finite or lie outside the dates Qt can represent.
class Calendar {
public:
    // An invalid zone counts as UTC.
    Calendar(QTimeZone timeZone, Qt::DayOfWeek firstWeekday, QLocale locale);

    // The same zone and locale with weeks starting on another day.
    Calendar withFirstWeekday(Qt::DayOfWeek firstWeekday) const;

    const QTimeZone& timeZone() const { return m_timeZone; }
    Qt::DayOfWeek firstWeekday() const { return m_firstWeekday; }
    const QLocale& locale() const { return m_locale; }

    // The calendar day on which the instant falls.
    std::optional<QDate> day(Date instant) const;
    std::optional<DateComponents> components(Date instant) const;
    // Consecutive days have ordinals that differ by exactly 1.
    std::optional<qint64> dayOrdinal(Date instant) const;

    std::optional<Date> startOfDay(QDate day) const;
    std::optional<Date> startOfDay(Date instant) const;
    // The instant at which the wall clock reads `time` on `day`.
    std::optional<Date> date(QDate day, QTime time) const;
    // The same wall-clock time `days` calendar days later (or earlier when negative).
    std::optional<Date> addingDays(Date instant, qint64 days) const;

    // The week holding the instant, starting on the first weekday at the start of that day.
    std::optional<DateInterval> weekInterval(Date instant) const;
    // The ISO week holding the instant's day, whatever the first weekday.
    std::optional<IsoWeek> isoWeek(Date instant) const;
    // Whole weeks from `from` to `to`, counted on the wall clock and truncated toward zero.
    std::optional<qint64> wholeWeeks(Date from, Date to) const;

    friend bool operator==(const Calendar&, const Calendar&) = default;

private:
    struct WallClock {
        QDate day;
        double secondsIntoDay = 0.0;
    };
    std::optional<WallClock> wallClock(Date instant) const;

    QTimeZone m_timeZone;
    Qt::DayOfWeek m_firstWeekday = Qt::Monday;
    QLocale m_locale;
};

} // namespace stelvane
