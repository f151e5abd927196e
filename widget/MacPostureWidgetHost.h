#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Scheduler.h"
#include "widget/MacPostureProvider.h"

#include <QObject>

#include <functional>

namespace stelvane {

class ClockZoneWatching;

// Runs the widget's timeline, as a widget host does: shows the first entry, swaps to the next
// at its date and asks for a new timeline at the reload date or when asked to. Between these
// moments nothing runs. A clock or zone change gets a fresh calendar and a fresh timeline, so
// timers aimed at midnight or a reload date are aimed again.
class MacPostureWidgetHost : public QObject {
    Q_OBJECT
public:
    // The calendar of the zone the system names now.
    using CalendarSource = std::function<Calendar()>;

    // The scheduler and the watcher must outlive the host.
    MacPostureWidgetHost(MacPostureProvider provider, Scheduler& scheduler, ClockZoneWatching& watcher,
        CalendarSource calendar, QObject* parent = nullptr);

    // Asks for the first timeline.
    void start();
    // A reload request: any number of them within 0.2 s give one re-read, 0.2 s after the first.
    void requestReload();

    const MacPostureEntry& currentEntry() const { return m_current; }
    const Calendar& calendar() const { return m_calendar; }
    // How many timelines were asked for.
    int timelineCount() const { return m_timelineCount; }

Q_SIGNALS:
    void entryChanged(const stelvane::MacPostureEntry& entry);

private:
    void reloadTimeline();
    void recalibrate();
    void show(const MacPostureEntry& entry);
    TaskHandle scheduleAt(Date moment, std::function<void()> callback);

    MacPostureProvider m_provider;
    Scheduler& m_scheduler;
    CalendarSource m_calendarSource;
    Calendar m_calendar;
    MacPostureEntry m_current;
    TaskHandle m_swap;
    TaskHandle m_reload;
    TaskHandle m_requested;
    int m_timelineCount = 0;
};

} // namespace stelvane
