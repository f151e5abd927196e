#pragma once

#include "app/foundation/Scheduler.h"

#include <QDate>
#include <QObject>

#include <optional>

namespace stelvane {

class CalendarSource;
class ClockZoneWatching;

// Tells when the calendar day changes under the running program. One timer runs to the start
// of the next day of the current calendar (a day of 23 or 25 hours, or one that begins at
// 01:00, comes out right) and is aimed again after each firing, after the machine wakes, and
// when the wall clock or the time zone changes; nothing polls in between. When the date moved
// while the machine slept or the clock was set, `dayChanged` comes once, at once. A zone change
// first hands the calendar of the new zone to every holder of the calendar source, then
// reports a day change whether or not the date moved, since the day's boundaries did. Main
// thread only; the scheduler, the calendar source and the watcher must outlive it.
class DayChangeSource final : public QObject {
    Q_OBJECT

public:
    DayChangeSource(
        Scheduler& scheduler, CalendarSource& calendar, ClockZoneWatching& watcher, QObject* parent = nullptr);

    // Starts following the day; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }

    // The day the source last reported (or started on).
    std::optional<QDate> day() const { return m_day; }
    // The start of the next day, where the timer is aimed; nothing before `start` or when the
    // calendar cannot place it.
    std::optional<Date> nextDayStart() const { return m_nextDayStart; }

public Q_SLOTS:
    // The machine woke up: the timer's clock stood still while the wall clock went on.
    void systemDidWake();

Q_SIGNALS:
    void dayChanged();

private:
    void timerFired();
    void clockChanged();
    void zoneChanged();
    void calendarChanged();
    // Reports a change when the current date differs from the one last reported.
    void checkDate();
    void arm();
    std::optional<QDate> today() const;

    Scheduler& m_scheduler;
    CalendarSource& m_calendar;
    bool m_started = false;
    std::optional<QDate> m_day;
    std::optional<Date> m_nextDayStart;
    TaskHandle m_timer;
};

} // namespace stelvane
