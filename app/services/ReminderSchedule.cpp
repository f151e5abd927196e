/*
 * Keeps calendar reminders as a table of entries, each with its trigger, the next instant computed
 * from it and one timer. A timer only wakes the entry: due compares the clock with that instant,
 * then either arms again or moves the entry on and calls the fire handler. Only requests and
 * triggers are stored, so loading computes the instants afresh, and a daily repeat needs no save.
 * Timers find their entry by identifier, which must therefore stay unique in the table.
 */
#include "app/services/ReminderSchedule.h"

#include "app/foundation/Defaults.h"
#include "app/foundation/Json.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Rounding.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

// Timers run on the continuous clock, which stops during suspend and ignores changes of the
// wall clock; waking up at least this often keeps a reminder close to its wall-clock time.
constexpr double recheckSeconds = 300.0;

QJsonObject encode(const NotificationRequest& request, const CalendarTrigger& trigger)
{
    const NotificationContent& content = request.content;
    QJsonObject object{
        {QStringLiteral("identifier"), request.identifier},
        {QStringLiteral("title"), content.title},
        {QStringLiteral("subtitle"), content.subtitle},
        {QStringLiteral("body"), content.body},
        {QStringLiteral("threadIdentifier"), content.threadIdentifier},
        {QStringLiteral("sound"), content.sound},
        {QStringLiteral("userInfo"), QJsonObject::fromVariantMap(content.userInfo)},
        {QStringLiteral("hour"), trigger.hour},
        {QStringLiteral("minute"), trigger.minute},
    };
    if (trigger.date) {
        object.insert(QStringLiteral("date"), trigger.date->toString(Qt::ISODate));
    }
    return object;
}

std::optional<std::pair<NotificationRequest, CalendarTrigger>> decode(const QJsonValue& value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    NotificationRequest request;
    NotificationContent& content = request.content;
    CalendarTrigger trigger;
    QString day;
    QJsonObject userInfo;
    const QJsonObject object = value.toObject();
    json::ObjectReader reader(object);
    reader.required(u"identifier", request.identifier, json::toString);
    reader.required(u"title", content.title, json::toString);
    reader.required(u"subtitle", content.subtitle, json::toString);
    reader.required(u"body", content.body, json::toString);
    reader.required(u"threadIdentifier", content.threadIdentifier, json::toString);
    reader.required(u"sound", content.sound, json::toBool);
    reader.required(u"hour", trigger.hour, json::toInt);
    reader.required(u"minute", trigger.minute, json::toInt);
    reader.optional(u"date", day, json::toString);
    reader.optional(u"userInfo", userInfo, [](const QJsonValue& info) -> json::Result<QJsonObject> {
        if (!info.isObject()) {
            return std::unexpected(json::Error{QStringLiteral("expected an object")});
        }
        return info.toObject();
    });
    if (reader.error() || request.identifier.isEmpty() || trigger.hour < 0 || trigger.hour > 23 || trigger.minute < 0
        || trigger.minute > 59) {
        return std::nullopt;
    }
    if (!day.isEmpty()) {
        trigger.date = QDate::fromString(day, Qt::ISODate);
        // Text that names no real day, such as 2025-02-30, refuses the whole entry instead of
        // turning a one-off reminder into a daily one.
        if (!trigger.date->isValid()) {
            return std::nullopt;
        }
    }
    content.userInfo = userInfo.toVariantMap();
    return std::pair{request, trigger};
}

} // namespace

std::optional<Date> nextFireDate(const CalendarTrigger& trigger, Date after, const Calendar& calendar)
{
    const QTime time(trigger.hour, trigger.minute);
    if (trigger.date) {
        const auto once = calendar.date(*trigger.date, time);
        // Strictly later: a one-off reminder asked about at its own instant has no next date,
        // which is how due learns to forget it.
        return once && *once > after ? once : std::nullopt;
    }
    const auto today = calendar.day(after);
    if (!today) {
        return std::nullopt;
    }
    // For 09:00 daily, asking at 08:00 gives today and asking at exactly 09:00 gives tomorrow, so
    // a reminder that just fired is not found again. A day for which the calendar has no such
    // instant is passed over.
    for (int days = 0; days <= 2; ++days) {
        const auto candidate = calendar.date(today->addDays(days), time);
        if (candidate && *candidate > after) {
            return candidate;
        }
    }
    return std::nullopt;
}

ReminderSchedule::ReminderSchedule(
    Scheduler& scheduler, Defaults& defaults, Calendar calendar, Fire fire, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_defaults(defaults)
    , m_calendar(std::move(calendar))
    , m_fire(std::move(fire))
{
    // Loading reads the clock and calendar and arms timers, so it needs the members above set
    // first.
    load();
}

void ReminderSchedule::add(const NotificationRequest& request, const CalendarTrigger& trigger)
{
    // The old reminder goes even when the new trigger has no next date, so adding a one-off that
    // has passed just clears the identifier.
    remove(request.identifier);
    const auto next = stelvane::nextFireDate(trigger, m_scheduler.now(), m_calendar);
    if (!next) {
        return;
    }
    m_entries.push_back(Entry{request, trigger, *next, {}});
    arm(m_entries.back());
    save();
}

void ReminderSchedule::remove(const QString& identifier)
{
    const auto it = find(identifier);
    if (it == m_entries.end()) {
        return;
    }
    it->timer.cancel();
    m_entries.erase(it);
    save();
}

void ReminderSchedule::setCalendar(Calendar calendar)
{
    if (calendar == m_calendar) {
        return;
    }
    m_calendar = std::move(calendar);
    const Date now = m_scheduler.now();
    // The predicate does two jobs: it drops entries without a next date and gives the others their
    // new instant, for which they are armed below.
    std::erase_if(m_entries, [&](Entry& entry) {
        const auto next = stelvane::nextFireDate(entry.trigger, now, m_calendar);
        if (!next) {
            entry.timer.cancel();
            return true;
        }
        entry.next = *next;
        return false;
    });
    for (Entry& entry : m_entries) {
        arm(entry);
    }
    save();
}

std::optional<Date> ReminderSchedule::scheduledDate(const QString& identifier) const
{
    for (const Entry& entry : m_entries) {
        if (entry.request.identifier == identifier) {
            return entry.next;
        }
    }
    return std::nullopt;
}

QList<NotificationRequest> ReminderSchedule::pending() const
{
    QList<NotificationRequest> requests;
    for (const Entry& entry : m_entries) {
        requests.append(entry.request);
    }
    return requests;
}

void ReminderSchedule::load()
{
    const auto stored = m_defaults.data(defaultsKey);
    if (!stored) {
        return;
    }
    const auto array = json::parseArray(*stored);
    if (!array) {
        qCWarning(lcNotifications, "Dropped unreadable scheduled reminders: %s", qUtf8Printable(array.error().message));
        // Text that does not parse as an array costs the whole key; below, a bad element costs
        // only itself.
        m_defaults.remove(defaultsKey);
        return;
    }
    const Date now = m_scheduler.now();
    bool changed = false;
    for (const QJsonValue& value : *array) {
        const auto decoded = decode(value);
        // Of two stored entries with one identifier, the first stays.
        if (!decoded || find(decoded->first.identifier) != m_entries.end()) {
            qCWarning(lcNotifications, "Dropped an unreadable scheduled reminder");
            changed = true;
            continue;
        }
        // A daily reminder missed while the app was closed is not shown late; it gets its next
        // time after now.
        const auto next = stelvane::nextFireDate(decoded->second, now, m_calendar);
        if (!next) {
            // A one-off reminder whose time passed while the app was not running.
            changed = true;
            continue;
        }
        m_entries.push_back(Entry{decoded->first, decoded->second, *next, {}});
        arm(m_entries.back());
    }
    if (changed) {
        save();
    }
}

void ReminderSchedule::save() const
{
    if (m_entries.empty()) {
        m_defaults.remove(defaultsKey);
        return;
    }
    QJsonArray array;
    for (const Entry& entry : m_entries) {
        array.append(encode(entry.request, entry.trigger));
    }
    m_defaults.setData(defaultsKey, json::serialize(array));
}

void ReminderSchedule::arm(Entry& entry)
{
    entry.timer.cancel();
    double wait = entry.next.secondsSince(m_scheduler.now());
    // A time already past gives a zero wait, and a non-finite one the full 300 seconds. For a
    // reminder 1000 seconds away the waits are about 300, 300, 300 and 100, with due arming again
    // after each of the first three.
    wait = std::isfinite(wait) ? std::clamp(wait, 0.0, recheckSeconds) : recheckSeconds;
    const auto delay = nanosecondsFromSeconds(wait).value_or(std::chrono::nanoseconds::zero());
    // Captures the identifier, not the entry, whose address can change when the vector grows or
    // erases.
    entry.timer = m_scheduler.schedule(delay, this, [this, identifier = entry.request.identifier] { due(identifier); });
}

void ReminderSchedule::due(const QString& identifier)
{
    const auto it = find(identifier);
    if (it == m_entries.end()) {
        return;
    }
    const Date now = m_scheduler.now();
    if (now < it->next) {
        arm(*it);
        return;
    }
    // Copied because the entry may be erased before the handler gets the request.
    const NotificationRequest request = it->request;
    // Counting from now gives one showing however late the wake-up: a 09:00 reminder first seen
    // two days on at 09:20 fires once, then is set for 09:00 the day after.
    if (const auto next = stelvane::nextFireDate(it->trigger, std::max(now, it->next), m_calendar)) {
        it->next = *next;
        arm(*it);
    } else {
        m_entries.erase(it);
        save();
    }
    // Called last, when the table is settled and saved: the handler may add or remove reminders,
    // and the iterator is not used after it.
    m_fire(request);
}

std::vector<ReminderSchedule::Entry>::iterator ReminderSchedule::find(const QString& identifier)
{
    return std::find_if(
        m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.request.identifier == identifier; });
}

} // namespace stelvane
