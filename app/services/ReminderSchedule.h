#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/Scheduler.h"
#include "app/services/NotificationContent.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace stelvane {

class Defaults;

// When a calendar reminder fires: at hour:minute local time, every day, or once on `date`.
struct CalendarTrigger {
    std::optional<QDate> date;
    int hour = 0; // 0...23
    int minute = 0; // 0...59

    friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
};

// The first instant after `after` that matches the trigger on the calendar's wall clock; none
// for a one-off trigger that has passed. A time of day that a clock change skips fires when
// the gap ends.
std::optional<Date> nextFireDate(const CalendarTrigger& trigger, Date after, const Calendar& calendar);

// Calendar-triggered notifications waiting to be shown, kept in the defaults so that they
// survive a restart and are armed again at construction. Each fires through `fire` on the
// main thread; a one-off reminder is forgotten once it fired or when it passed while the app
// was not running.
class ReminderSchedule final : public QObject {
    Q_OBJECT

public:
    using Fire = std::function<void(const NotificationRequest&)>;

    static inline const QString defaultsKey = QStringLiteral("notifications.scheduledReminders");

    ReminderSchedule(Scheduler& scheduler, Defaults& defaults, Calendar calendar, Fire fire, QObject* parent = nullptr);

    // Replaces any pending reminder with the same identifier.
    void add(const NotificationRequest& request, const CalendarTrigger& trigger);
    void remove(const QString& identifier);
    std::optional<Date> scheduledDate(const QString& identifier) const;
    QList<NotificationRequest> pending() const;
    const Calendar& calendar() const { return m_calendar; }
    // Moves every reminder to the same wall-clock time in the new calendar, as after the user
    // changed the time zone; a one-off reminder that has passed there is dropped.
    void setCalendar(Calendar calendar);

private:
    struct Entry {
        NotificationRequest request;
        CalendarTrigger trigger;
        Date next;
        TaskHandle timer;
    };

    void load();
    void save() const;
    void arm(Entry& entry);
    void due(const QString& identifier);
    std::vector<Entry>::iterator find(const QString& identifier);

    Scheduler& m_scheduler;
    Defaults& m_defaults;
    Calendar m_calendar;
    Fire m_fire;
    std::vector<Entry> m_entries;
};

} // namespace stelvane
