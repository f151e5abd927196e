#include "app/foundation/DayChangeSource.h"

#include "app/foundation/CalendarSource.h"
#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Rounding.h"

#include <algorithm>

namespace stelvane {

namespace {

// A timer that fires this close before the day's start has reached it: the wait was rounded to
// whole nanoseconds and the wall clock is a double.
constexpr double arrivalTolerance = 0.001;

} // namespace

DayChangeSource::DayChangeSource(
    Scheduler& scheduler, CalendarSource& calendar, ClockZoneWatching& watcher, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_calendar(calendar)
{
    connect(&watcher, &ClockZoneWatching::clockChanged, this, &DayChangeSource::clockChanged);
    connect(&watcher, &ClockZoneWatching::timeZoneChanged, this, &DayChangeSource::zoneChanged);
    connect(&calendar, &CalendarSource::calendarChanged, this, &DayChangeSource::calendarChanged);
}

void DayChangeSource::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_day = today();
    arm();
}

void DayChangeSource::systemDidWake()
{
    clockChanged();
}

void DayChangeSource::timerFired()
{
    const Date now = m_scheduler.now();
    if (!m_nextDayStart) {
        return;
    }
    if (now.secondsSince(*m_nextDayStart) < -arrivalTolerance) {
        // The wall clock runs behind the timer's clock (slewed, or set back without notice):
        // the day has not begun yet.
        arm();
        return;
    }
    m_day = m_calendar.current().day(std::max(now, *m_nextDayStart));
    arm();
    Q_EMIT dayChanged();
}

void DayChangeSource::clockChanged()
{
    if (!m_started) {
        return;
    }
    checkDate();
}

void DayChangeSource::zoneChanged()
{
    if (!m_started) {
        return;
    }
    qCInfo(lcApp) << "The time zone changed";
    if (!m_calendar.reload()) {
        // Nothing builds another calendar; the date may still have moved.
        checkDate();
    }
}

void DayChangeSource::calendarChanged()
{
    if (!m_started) {
        return;
    }
    // The boundaries of the day moved even when its date did not.
    m_day = today();
    arm();
    Q_EMIT dayChanged();
}

void DayChangeSource::checkDate()
{
    const std::optional<QDate> current = today();
    const bool moved = current != m_day;
    m_day = current;
    arm();
    if (moved) {
        Q_EMIT dayChanged();
    }
}

void DayChangeSource::arm()
{
    m_timer.cancel();
    m_timer = {};
    m_nextDayStart = m_day ? m_calendar.current().startOfDay(m_day->addDays(1)) : std::nullopt;
    if (!m_nextDayStart) {
        return;
    }
    const double ahead = std::max(0.0, m_nextDayStart->secondsSince(m_scheduler.now()));
    const std::optional<std::chrono::nanoseconds> wait = nanosecondsFromSeconds(ahead);
    if (!wait) {
        return;
    }
    m_timer = m_scheduler.schedule(*wait, this, [this] { timerFired(); });
}

std::optional<QDate> DayChangeSource::today() const
{
    return m_calendar.current().day(m_scheduler.now());
}

} // namespace stelvane
