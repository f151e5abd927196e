/*
 * Turns app events into desktop notifications and keeps each identifier down to one notification
 * on the server. Nudges pass a throttle and then, like the other immediate notices, go through
 * post(), which checks authorization; calendar reminders wait in the schedule and enter at
 * deliver() when due. deliver() allows one unanswered request per identifier, and the server's
 * answer fills two maps, identifier to id and id to identifier plus user info. Those maps let a
 * later request replace its predecessor, a removal close it and a click find its user info. Centre
 * callbacks hold a QPointer, since an answer may outlive the manager.
 */
#include "app/services/NotificationManager.h"

#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"
#include "app/foundation/Scheduler.h"
#include "app/model/PostureSession.h"
#include "app/services/NotificationCenter.h"
#include "app/services/NotificationDelegate.h"
#include "app/services/NotificationTexts.h"
#include "app/services/ReminderSchedule.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace stelvane {

namespace {

// Each identifier is a replacement key, so a second request under it takes the first one's place.
// sessionSummaryThread is only a prefix: every session appends its own id.
const QString headphonesDisconnectedId = QStringLiteral("stelvane.headphonesDisconnected");
const QString sessionSummaryThread = QStringLiteral("stelvane.sessionSummary");
const QString dailyReminderId = QStringLiteral("stelvane.dailyReminder");
const QString streakReminderId = QStringLiteral("stelvane.streakReminder");
const QString updateInstallFailedId = QStringLiteral("stelvane.updateInstallFailed");

// A request whose thread identifier is its identifier, the common case.
NotificationRequest request(const QString& identifier, const QString& subtitle, const QString& body, bool sound)
{
    return NotificationRequest{
        identifier, NotificationContent{NotificationTexts::title, subtitle, body, identifier, sound, QVariantMap{}}};
}

// Returned by value: a constData() pointer lasts only as long as the array, so use it within the
// same statement or keep the array in a local.
QByteArray caseName(NotificationAuthorization status)
{
    return toRaw(status).toUtf8();
}

} // namespace

NotificationManager::NotificationManager(std::unique_ptr<NotificationCenter> center, Scheduler& scheduler,
    Defaults& defaults, const Calendar& calendar, QObject* parent)
    : NotificationProviding(parent)
    , m_center(std::move(center))
    , m_scheduler(scheduler)
    , m_locale(calendar.locale())
{
    // Without a centre m_reminders stays null and the status keeps its initial unavailable, so
    // methods that touch either pointer must check first.
    if (!m_center) {
        return;
    }
    m_authorizationStatus = NotificationAuthorization::notDetermined;
    // A due reminder goes straight to deliver(), not post(): this class checks authorization when
    // a reminder is scheduled, not when it fires.
    m_reminders = new ReminderSchedule(
        scheduler, defaults, calendar, [this](const NotificationRequest& due) { deliver(due); }, this);
    connect(m_center.get(), &NotificationCenter::activated, this, &NotificationManager::activated);
    connect(m_center.get(), &NotificationCenter::closed, this, &NotificationManager::forget);
    // Both maps are emptied together, so the next request under a known identifier is sent with
    // replacesId 0 and shows as a new notification.
    connect(m_center.get(), &NotificationCenter::serverChanged, this, [this] {
        m_idsByIdentifier.clear();
        m_delivered.clear();
    });
}

// Defined here because the header only forward-declares the centre and the delegate, and
// unique_ptr needs the complete types to delete them.
NotificationManager::~NotificationManager() = default;

void NotificationManager::setCalendar(const Calendar& calendar)
{
    if (calendar.locale() != m_locale.locale()) {
        m_locale = LocaleFormat(calendar.locale());
    }
    if (m_reminders) {
        m_reminders->setCalendar(calendar);
    }
}

void NotificationManager::refreshAuthorization(std::function<void()> done)
{
    if (!m_center) {
        setAuthorizationStatus(NotificationAuthorization::unavailable);
        answerLater(std::move(done));
        return;
    }
    m_center->queryAuthorization([self = QPointer(this), done = std::move(done)](NotificationAuthorization status) {
        if (!self) {
            return;
        }
        // The status is set before the answer is queued, so `done` already reads the refreshed
        // value.
        self->setAuthorizationStatus(status);
        self->answerLater(done);
    });
}

void NotificationManager::requestAuthorization(std::function<void(bool authorized)> done)
{
    // isAuthorized() is read when the answer runs, not when it is built, so the caller gets the
    // status the refresh has found.
    const auto answer = [self = QPointer(this), done = std::move(done)] {
        if (self && done) {
            done(self->isAuthorized());
        }
    };
    if (!m_center) {
        setAuthorizationStatus(NotificationAuthorization::unavailable);
        answerLater(answer);
        return;
    }
    m_center->requestAuthorization([self = QPointer(this), answer](std::optional<QString> error) {
        if (!self) {
            return;
        }
        // An error is only logged. The refresh follows either way, and its query, not the outcome
        // of the request, decides the status.
        if (error) {
            qCWarning(lcNotifications, "Notification authorization request failed: %s", qUtf8Printable(*error));
        }
        self->refreshAuthorization(answer);
    });
}

void NotificationManager::installDelegate(
    std::function<void(const QUuid& sessionId)> openSession, std::function<void()> openApp)
{
    if (!m_center) {
        return;
    }
    m_delegate = std::make_unique<NotificationDelegate>(std::move(openSession), std::move(openApp));
}

void NotificationManager::scheduleDailyReminder(int hour, int minute)
{
    if (!m_center) {
        return;
    }
    // Removal comes before the authorization check, so rescheduling while unauthorized still drops
    // the old reminder and leaves none.
    removeRequest(dailyReminderId);
    if (!isAuthorized()) {
        return;
    }
    // The daily reminder has neither a thread nor user info.
    const NotificationRequest daily{dailyReminderId,
        NotificationContent{NotificationTexts::title, NotificationTexts::dailySubtitle, NotificationTexts::dailyBody,
            QString(), true, QVariantMap{}}};
    // No date means every day. Out-of-range input moves to the nearest limit: 25 and 75 become
    // 23:59.
    m_reminders->add(daily, CalendarTrigger{std::nullopt, std::clamp(hour, 0, 23), std::clamp(minute, 0, 59)});
}

void NotificationManager::cancelDailyReminder()
{
    if (m_center) {
        removeRequest(dailyReminderId);
    }
}

void NotificationManager::scheduleStreakReminder(std::optional<Date> date, int streakDays)
{
    // Runs ahead of the guards below, because a call without a date is how the pending reminder is
    // cancelled.
    if (m_center) {
        removeRequest(streakReminderId);
    }
    if (!date || !m_center || !isAuthorized()) {
        return;
    }
    // Split in the schedule's own calendar, so the trigger means the same wall-clock time there.
    // Seconds are dropped: 20:15:42 becomes 20:15.
    const auto local = m_reminders->calendar().components(*date);
    if (!local) {
        return;
    }
    m_reminders->add(
        request(streakReminderId, NotificationTexts::streakSubtitle, NotificationTexts::streakBody(streakDays), false),
        CalendarTrigger{QDate(local->year, local->month, local->day), local->hour, local->minute});
}

void NotificationManager::postPostureReminder(std::optional<double> goodRatio, double poorStreakSeconds)
{
    if (!passesThrottle(Reminder::posture)) {
        return;
    }
    post(request(toRaw(Reminder::posture), NotificationTexts::postureSubtitle(poorStreakSeconds),
        NotificationTexts::postureBody(goodRatio, poorStreakSeconds), false));
}

void NotificationManager::postBreakReminder(int breakPromptCount, double monitoredSeconds)
{
    if (!passesThrottle(Reminder::movementBreak)) {
        return;
    }
    post(request(toRaw(Reminder::movementBreak), NotificationTexts::breakSubtitle(monitoredSeconds),
        NotificationTexts::breakBody(breakPromptCount), false));
}

void NotificationManager::postHeadphonesDisconnected()
{
    post(request(
        headphonesDisconnectedId, NotificationTexts::disconnectedSubtitle, NotificationTexts::disconnectedBody, true));
}

void NotificationManager::postSessionSummary(const PostureSession& session)
{
    // The session id is part of the identifier, so summaries of different sessions stand side by
    // side while a repeat for one session replaces its own. The same text travels as user info,
    // and the delegate parses it back into a QUuid on a click.
    const QString sessionId = session.id.toString(QUuid::WithoutBraces).toUpper();
    post(NotificationRequest{sessionSummaryThread + u'.' + sessionId,
        NotificationContent{NotificationTexts::title, NotificationTexts::summaryHeadline(session),
            NotificationTexts::summaryDetail(session, m_locale), sessionSummaryThread, false,
            QVariantMap{{NotificationDelegate::sessionIdKey, sessionId}}}});
}

void NotificationManager::postUpdateInstallFailed(const QString& version)
{
    post(request(updateInstallFailedId, NotificationTexts::updateFailedSubtitle(version),
        NotificationTexts::updateFailedBody, false));
}

void NotificationManager::openNotificationSettings()
{
    if (m_center) {
        m_center->openSettings();
    }
}

bool NotificationManager::canOpenNotificationSettings() const
{
    return m_center && m_center->canOpenSettings();
}

void NotificationManager::answerLater(std::function<void()> answer)
{
    // Answers always come later, also where there was nothing to wait for, and never once the
    // manager is gone.
    if (answer) {
        m_scheduler.schedule(std::chrono::nanoseconds::zero(), this, std::move(answer));
    }
}

void NotificationManager::setAuthorizationStatus(NotificationAuthorization status)
{
    // Refreshed at start and whenever the notification settings show: only a change is news.
    if (!assignIfChanged(m_authorizationStatus, status)) {
        qCDebug(lcNotifications, "Notification authorization: %s", caseName(status).constData());
        return;
    }
    qCInfo(lcNotifications, "Notification authorization: %s", caseName(status).constData());
    // Cleared before the signal, so a listener that posts at once under the new status gets its
    // first skip logged at info again.
    m_saidReminderSkipped = false;
    m_saidNotificationSkipped = false;
    Q_EMIT authorizationStatusChanged();
}

void NotificationManager::logSkipped(const char* what, bool& saidAlready)
{
    // Without a notification server every nudge is skipped, one every few seconds for as long
    // as a session runs; a log a person reads needs the first only.
    const QByteArray status = caseName(m_authorizationStatus);
    // exchange() sets the flag and returns its old value: the first call sees false and logs at
    // info, later ones see true and log at debug.
    if (std::exchange(saidAlready, true)) {
        qCDebug(lcNotifications, "Skipped %s: not authorized (%s)", what, status.constData());
    } else {
        qCInfo(lcNotifications, "Skipped %s: not authorized (%s)", what, status.constData());
    }
}

bool NotificationManager::passesThrottle(Reminder kind)
{
    if (!isAuthorized()) {
        logSkipped("reminder", m_saidReminderSkipped);
        return false;
    }
    // Measured on the continuous clock, so setting the wall clock back cannot hold nudges off.
    const auto now = m_scheduler.continuousNow();
    const auto last = m_lastReminderTimes.find(kind);
    // With a nudge passed at 100 s, one at 120 s is refused and one at 130 s passes, as exactly 30
    // s is enough. A refusal leaves the stored time alone, so frequent attempts cannot extend the
    // wait. Each kind has its own entry.
    if (last != m_lastReminderTimes.end() && now - last->second < reminderInterval) {
        return false;
    }
    m_lastReminderTimes[kind] = now;
    return true;
}

void NotificationManager::post(const NotificationRequest& notification)
{
    if (!m_center) {
        return;
    }
    if (!isAuthorized()) {
        logSkipped("notification", m_saidNotificationSkipped);
        return;
    }
    deliver(notification);
}

void NotificationManager::deliver(const NotificationRequest& notification)
{
    // Until the server has answered with the id of the last one, a request under the same
    // identifier waits, so that it replaces that notification instead of adding another.
    if (const auto waiting = m_waiting.find(notification.identifier); waiting != m_waiting.end()) {
        // Only the newest follower is kept: if B and then C arrive while A is unanswered, B is
        // never shown. The cancelled flag is left as it is, so a request made after a removal
        // still has the old notification closed before it is shown itself.
        waiting->next = notification;
        return;
    }
    // Entered before notify(), so the answer finds its entry however soon it comes.
    m_waiting.insert(notification.identifier, Waiting{});
    const quint32 replaces = m_idsByIdentifier.value(notification.identifier, 0);
    // Identifier and user info are captured as copies, because the request is only a reference and
    // may be gone when the server answers.
    m_center->notify(notification.content, replaces,
        [self = QPointer(this), identifier = notification.identifier, userInfo = notification.content.userInfo](
            std::expected<quint32, QString> result) {
            if (!result) {
                qCWarning(lcNotifications, "Failed to post notification: %s", qUtf8Printable(result.error()));
            }
            if (!self) {
                return;
            }
            // The entry must leave m_waiting before the follower is delivered; otherwise deliver()
            // would find it and park the follower behind a request that has already been answered.
            const Waiting waiting = self->m_waiting.take(identifier);
            if (result && waiting.cancelled) {
                // Removed while the server was still showing it: take it down again.
                self->m_center->close(*result);
            } else if (result) {
                // Recorded before the follower goes out, so that deliver() looks up this id and
                // replaces it. After a failure the earlier id, if any, stays on record and the
                // follower is still sent.
                self->remember(identifier, *result, userInfo);
            }
            if (waiting.next) {
                self->deliver(*waiting.next);
            }
        });
}

// Keeps the two maps exact inverses. When an identifier moves from id 7 to 9, the record of 7
// goes, or a late closed signal for 7 would make forget() drop the link to 9. When the server
// hands out an id already on record, its former holder loses its link, so it cannot replace a
// notification that is no longer its own; if the holder is the same identifier, the link is
// written again below.
void NotificationManager::remember(const QString& identifier, quint32 id, const QVariantMap& userInfo)
{
    if (const auto previous = m_idsByIdentifier.constFind(identifier);
        previous != m_idsByIdentifier.cend() && *previous != id) {
        m_delivered.remove(*previous);
    }
    if (const auto holder = m_delivered.constFind(id); holder != m_delivered.cend()) {
        m_idsByIdentifier.remove(holder->identifier);
    }
    m_idsByIdentifier.insert(identifier, id);
    m_delivered.insert(id, Delivered{identifier, userInfo});
}

void NotificationManager::forget(quint32 id)
{
    // Ids not on record are ignored, such as the closed signal for a notification that
    // removeRequest() has already forgotten.
    if (const auto it = m_delivered.constFind(id); it != m_delivered.cend()) {
        m_idsByIdentifier.remove(it->identifier);
        m_delivered.erase(it);
    }
}

// Clears an identifier in every stage: scheduled, sent but unanswered, and shown. A follower
// waiting behind an unanswered request is dropped too. Callers check m_center first, since
// m_reminders is null without it.
void NotificationManager::removeRequest(const QString& identifier)
{
    m_reminders->remove(identifier);
    if (const auto waiting = m_waiting.find(identifier); waiting != m_waiting.end()) {
        *waiting = Waiting{std::nullopt, true};
    }
    if (const auto id = m_idsByIdentifier.constFind(identifier); id != m_idsByIdentifier.cend()) {
        m_center->close(*id);
        forget(*id);
    }
}

void NotificationManager::activated(quint32 id)
{
    // Only notifications this process showed, on the server that showed them, count.
    const auto it = m_delivered.constFind(id);
    if (it == m_delivered.cend() || !m_delegate) {
        return;
    }
    qCInfo(lcNotifications, "Notification clicked: %s", qUtf8Printable(it->identifier));
    // Copied because the handler may post or remove notifications, which changes m_delivered and
    // would leave the iterator dangling.
    const QVariantMap userInfo = it->userInfo;
    m_delegate->didReceiveResponse(userInfo);
}

} // namespace stelvane
