#include "widget/MacPostureWidgetHost.h"

#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace stelvane {

namespace {

// The longest wait a timer is given; a later moment is reached through a reload first.
constexpr double longestWait = 2 * 86'400.0;

constexpr std::chrono::milliseconds reloadSettleTime{200};

} // namespace

MacPostureWidgetHost::MacPostureWidgetHost(MacPostureProvider provider, Scheduler& scheduler,
    ClockZoneWatching& watcher, CalendarSource calendar, QObject* parent)
    : QObject(parent)
    , m_provider(std::move(provider))
    , m_scheduler(scheduler)
    , m_calendarSource(std::move(calendar))
    , m_calendar(m_calendarSource())
    , m_current{.date = Date::distantPast(), .snapshot = SharedSnapshot::empty()}
{
    connect(&watcher, &ClockZoneWatching::clockChanged, this, &MacPostureWidgetHost::recalibrate);
    connect(&watcher, &ClockZoneWatching::timeZoneChanged, this, &MacPostureWidgetHost::recalibrate);
}

void MacPostureWidgetHost::start()
{
    reloadTimeline();
}

void MacPostureWidgetHost::requestReload()
{
    if (m_requested.isPending()) {
        return;
    }
    // Requests that arrive within the settle time join one re-read, so a peer repeating the
    // signal costs at most a few reads a second.
    m_requested = m_scheduler.schedule(reloadSettleTime, this, [this] { reloadTimeline(); });
}

void MacPostureWidgetHost::recalibrate()
{
    // After a clock change the day may have turned; after a zone change the day boundaries
    // moved. Either way the old timers aim at the wrong moments.
    m_calendar = m_calendarSource();
    reloadTimeline();
}

void MacPostureWidgetHost::reloadTimeline()
{
    m_requested.cancel();
    m_swap.cancel();
    m_reload.cancel();
    ++m_timelineCount;

    const MacPostureTimeline timeline = m_provider.timeline(m_calendar);
    if (!timeline.entries.empty()) {
        show(timeline.entries.front());
    }
    if (timeline.entries.size() > 1) {
        const MacPostureEntry next = timeline.entries[1];
        m_swap = scheduleAt(next.date, [this, next] { show(next); });
    }
    m_reload = scheduleAt(timeline.reloadAfter, [this] { reloadTimeline(); });
    qCDebug(lcWidget) << "Timeline with" << timeline.entries.size() << "entries; today's score"
                      << m_current.snapshot.todayScore << "; next in"
                      << timeline.reloadAfter.secondsSince(m_scheduler.now()) << "s";
}

void MacPostureWidgetHost::show(const MacPostureEntry& entry)
{
    m_current = entry;
    Q_EMIT entryChanged(m_current);
}

TaskHandle MacPostureWidgetHost::scheduleAt(Date moment, std::function<void()> callback)
{
    // Aimed at a wall-clock moment: a jump of the wall clock in between is the watcher's
    // business, which makes the host aim again.
    const double ahead = moment.secondsSince(m_scheduler.now());
    const double wait = std::isnan(ahead) ? 0.0 : std::clamp(ahead, 0.0, longestWait);
    const auto delay = nanosecondsFromSeconds(wait).value_or(std::chrono::nanoseconds::zero());
    return m_scheduler.schedule(delay, this, std::move(callback));
}

} // namespace stelvane
