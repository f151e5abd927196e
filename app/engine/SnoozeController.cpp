/*
 * Holds a snooze as one stored end time and reaches it by rescheduling itself. snooze() stores the
 * end, pauses the session and enters waitStep(), which sleeps in slices until no time remains and
 * then calls resume(). That stored end is what marks a snooze as live: resume() and
 * clearWithoutResuming() both empty it, drop the wait and lift the auto-start block, but only
 * resume() sets the session going again.
 */
#include "app/engine/SnoozeController.h"

#include "app/engine/SessionControlling.h"
#include "app/foundation/Observable.h"
#include "app/foundation/Rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace stelvane {

SnoozeController::SnoozeController(
    SessionControlling& session, Scheduler& scheduler, Calendar calendar, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_scheduler(scheduler)
    , m_calendar(std::move(calendar))
{
}

double SnoozeController::length(Duration duration, Date now, const Calendar& calendar)
{
    switch (duration) {
    case Duration::fifteenMinutes:
        return 900.0;
    case Duration::oneHour:
        return 3600.0;
    case Duration::untilTomorrow:
        break;
    }
    const Date today = calendar.startOfDay(now).value_or(now);
    // The calendar's next day, which is 23 or 25 hours away on a day the clocks change.
    const Date tomorrow = calendar.addingDays(today, 1)
                              .and_then([&](Date next) { return calendar.startOfDay(next); })
                              .value_or(today.addingSeconds(86'400.0));
    const double interval = tomorrow.secondsSince(now);
    // At 22:00 before an ordinary midnight this gives 7200; at 23:59:30 only 30 s are left, so it
    // gives 60 and the snooze ends just past midnight.
    return interval > shortestUntilTomorrow ? interval : shortestUntilTomorrow;
}

void SnoozeController::snooze(Duration duration, Date now)
{
    if (!m_session.isMonitoring()) {
        return;
    }
    m_task.cancel();
    m_task = {};
    setSnoozedUntil(now.addingSeconds(length(duration, now, m_calendar)));
    m_session.setAutoStartSuppressed(true);
    m_session.pause(SessionPauseReason::user);
    waitStep();
}

void SnoozeController::waitStep()
{
    if (!m_snoozedUntil) {
        return;
    }
    const double remaining = m_snoozedUntil->secondsSince(m_scheduler.now());
    if (!(remaining > 0.0)) {
        resume();
        return;
    }
    // With 90 s left it sleeps 60 s, then 30 s, measuring the remainder afresh each time.
    const double sleep = std::min(remaining, maximumWait);
    // Between 0 and 60 s, so it always converts.
    m_task = m_scheduler.schedule(
        nanosecondsFromSeconds(sleep).value_or(std::chrono::nanoseconds::zero()), this, [this] { waitStep(); });
}

void SnoozeController::resume()
{
    m_task.cancel();
    m_task = {};
    if (!m_snoozedUntil) {
        return;
    }
    // Emptied before the session is resumed, so a resume() called from inside the callback stops
    // at the check above.
    setSnoozedUntil(std::nullopt);
    m_session.setAutoStartSuppressed(false);
    if (m_resumeMonitoring) {
        m_resumeMonitoring();
    } else {
        m_session.resume(SessionPauseReason::user);
    }
}

void SnoozeController::clearWithoutResuming()
{
    m_task.cancel();
    m_task = {};
    setSnoozedUntil(std::nullopt);
    m_session.setAutoStartSuppressed(false);
}

bool SnoozeController::isSnoozed() const
{
    // The end can still be set after the session has stopped, so both are checked.
    return m_snoozedUntil.has_value() && m_session.isMonitoring();
}

void SnoozeController::setSnoozedUntil(std::optional<Date> until)
{
    if (assignIfChanged(m_snoozedUntil, until)) {
        Q_EMIT snoozedUntilChanged();
    }
}

} // namespace stelvane
