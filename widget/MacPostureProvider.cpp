/*
 * Builds what the widget shows by reading the shared snapshot and rolling it over to an entry's
 * date. timeline() makes the entries for now and midnight from one read, then picks the reload
 * date. loadSnapshot() turns a failed load into the empty snapshot, so its callers have no absent
 * value to handle.
 */
#include "widget/MacPostureProvider.h"

#include "app/foundation/Calendar.h"
#include "app/foundation/Clock.h"

namespace stelvane {

MacPostureProvider::MacPostureProvider(StoreOpener openStore, const Clock& clock)
    : m_openStore(std::move(openStore))
    , m_clock(clock)
{
}

MacPostureEntry MacPostureProvider::placeholder() const
{
    const Date now = m_clock.now();
    return MacPostureEntry{.date = now, .snapshot = SharedSnapshot{.date = now, .todayScore = 82, .currentStreak = 5}};
}

MacPostureEntry MacPostureProvider::snapshot(const Calendar& calendar) const
{
    const Date now = m_clock.now();
    const SharedSnapshot stored = loadSnapshot();
    return MacPostureEntry{.date = now, .snapshot = stored.rolledOver(m_clock.now(), calendar)};
}

MacPostureTimeline MacPostureProvider::timeline(const Calendar& calendar) const
{
    const Date now = m_clock.now();
    const SharedSnapshot stored = loadSnapshot();
    // A snapshot dated ahead of now (the clock went back) counts as young.
    const bool live = stored.isMonitoring && now.secondsSince(stored.date) < liveSnapshotAge;

    MacPostureTimeline timeline;
    timeline.entries.push_back(MacPostureEntry{.date = now, .snapshot = stored.rolledOver(now, calendar)});
    // Prepared in advance, so the day can turn at midnight without another read; without a day or
    // a midnight the timeline keeps one entry.
    if (const auto today = calendar.day(now)) {
        if (const auto midnight = calendar.startOfDay(today->addDays(1))) {
            timeline.entries.push_back(
                MacPostureEntry{.date = *midnight, .snapshot = stored.rolledOver(*midnight, calendar)});
        }
    }
    // A running session saved 240 s ago reloads after 120 s, one saved 360 s ago after 900 s.
    timeline.reloadAfter = now.addingSeconds(live ? liveReloadInterval : idleReloadInterval);
    return timeline;
}

SharedSnapshot MacPostureProvider::loadSnapshot() const
{
    return m_openStore().load().value_or(SharedSnapshot::empty());
}

} // namespace stelvane
