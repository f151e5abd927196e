#pragma once

#include "app/foundation/LocaleFormat.h"
#include "app/foundation/RawEnum.h"
#include "app/services/NotificationContent.h"
#include "app/services/NotificationProviding.h"

#include <QHash>

#include <chrono>
#include <map>
#include <memory>

namespace stelvane {

class Calendar;
class Defaults;
class NotificationCenter;
class NotificationDelegate;
class ReminderSchedule;
class Scheduler;

// The one NotificationProviding: builds every text, throttles the two nudges, keeps the
// calendar reminders and routes clicks to the delegate. Without a notification centre the
// status stays unavailable and every post, schedule and cancel does nothing.
class NotificationManager final : public NotificationProviding {
    Q_OBJECT

public:
    // The two throttled nudges; the raw values are their notification identifiers.
    enum class Reminder { posture, movementBreak };

    // Two nudges of one kind are at least this far apart.
    static constexpr std::chrono::seconds reminderInterval{30};

    // `calendar` places the daily and streak reminders on the local wall clock, and its locale
    // writes the masses of the session summary; `defaults` keeps the reminders across restarts.
    NotificationManager(std::unique_ptr<NotificationCenter> center, Scheduler& scheduler, Defaults& defaults,
        const Calendar& calendar, QObject* parent = nullptr);
    ~NotificationManager() override;

    NotificationAuthorization authorizationStatus() const override { return m_authorizationStatus; }
    void refreshAuthorization(std::function<void()> done = {}) override;
    void requestAuthorization(std::function<void(bool authorized)> done = {}) override;
    void installDelegate(
        std::function<void(const QUuid& sessionId)> openSession, std::function<void()> openApp) override;
    void scheduleDailyReminder(int hour, int minute) override;
    void cancelDailyReminder() override;
    void scheduleStreakReminder(std::optional<Date> date, int streakDays) override;
    void postPostureReminder(std::optional<double> goodRatio, double poorStreakSeconds) override;
    void postBreakReminder(int breakPromptCount, double monitoredSeconds) override;
    void postHeadphonesDisconnected() override;
    void postSessionSummary(const PostureSession& session) override;
    void postUpdateInstallFailed(const QString& version) override;
    void openNotificationSettings() override;
    bool canOpenNotificationSettings() const override;

    // A new user calendar, for example after a change of time zone: the daily and streak
    // reminders keep their wall-clock times in it and the summary follows its locale.
    void setCalendar(const Calendar& calendar);

    // The calendar reminders waiting to fire; empty without a centre.
    const ReminderSchedule* reminders() const { return m_reminders; }

private:
    struct Delivered {
        QString identifier;
        QVariantMap userInfo;
    };

    void answerLater(std::function<void()> answer);
    void setAuthorizationStatus(NotificationAuthorization status);
    // Says at info that a `what` was skipped, once for each authorization status; the
    // repeats go to debug.
    void logSkipped(const char* what, bool& saidAlready);
    bool passesThrottle(Reminder kind);
    // Shows the request now when notifications are authorized.
    void post(const NotificationRequest& request);
    void deliver(const NotificationRequest& request);
    void remember(const QString& identifier, quint32 id, const QVariantMap& userInfo);
    void forget(quint32 id);
    void removeRequest(const QString& identifier);
    void activated(quint32 id);

    std::unique_ptr<NotificationCenter> m_center;
    Scheduler& m_scheduler;
    LocaleFormat m_locale;
    NotificationAuthorization m_authorizationStatus = NotificationAuthorization::unavailable;
    // A skipped nudge, and a skipped other notification, was logged at info in this status.
    bool m_saidReminderSkipped = false;
    bool m_saidNotificationSkipped = false;
    // Continuous-clock instants of the last nudge of each kind that passed the throttle.
    std::map<Reminder, std::chrono::nanoseconds> m_lastReminderTimes;
    std::unique_ptr<NotificationDelegate> m_delegate;
    ReminderSchedule* m_reminders = nullptr;
    // Server ids of the notifications shown by this process, both ways.
    QHash<QString, quint32> m_idsByIdentifier;
    QHash<quint32, Delivered> m_delivered;
    // Identifiers whose notification the server has not answered yet, with the request
    // that is to follow, if any. A cancelled one is closed as soon as its id is known.
    struct Waiting {
        std::optional<NotificationRequest> next;
        bool cancelled = false;
    };
    QHash<QString, Waiting> m_waiting;
};

template <>
struct EnumCases<NotificationManager::Reminder> {
    static constexpr std::array values{
        std::pair{NotificationManager::Reminder::posture, u"stelvane.postureReminder"},
        std::pair{NotificationManager::Reminder::movementBreak, u"stelvane.breakReminder"},
    };
};

} // namespace stelvane
