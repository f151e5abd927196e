#pragma once

#include "app/foundation/Date.h"
#include "app/services/NotificationAuthorization.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace stelvane {

struct PostureSession;

// Everything the app shows in the desktop's notification area: the two nudges (throttled per
// kind), the headset notice, session summaries, the daily and streak reminders and the
// update notice. Lives on the main thread. Nothing reports an error: failures are logged.
class NotificationProviding : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isAuthorized() const { return authorizationStatus() == NotificationAuthorization::authorized; }
    // Starts notDetermined (unavailable without a notification service) until refreshed.
    virtual NotificationAuthorization authorizationStatus() const = 0;

    // Re-reads whether notifications can be shown. `done` runs later on the main thread,
    // never from inside the call, and not at all once the provider is gone.
    virtual void refreshAuthorization(std::function<void()> done = {}) = 0;
    // Asks for permission, then refreshes; `done` receives whether the status is authorized,
    // as the refresh's does.
    virtual void requestAuthorization(std::function<void(bool authorized)> done = {}) = 0;
    // Routes a click on a session summary to `openSession` with that session's identifier,
    // and a click on any other notification to `openApp`.
    virtual void installDelegate(std::function<void(const QUuid& sessionId)> openSession, std::function<void()> openApp)
        = 0;
    // Every day at hour:minute local time, clamped to 0...23 and 0...59.
    virtual void scheduleDailyReminder(int hour, int minute) = 0;
    virtual void cancelDailyReminder() = 0;
    // Once at the given date's minute; no date cancels the pending reminder.
    virtual void scheduleStreakReminder(std::optional<Date> date, int streakDays) = 0;
    // goodRatio is the session's good share 0...1; poorStreakSeconds the current head-down time.
    virtual void postPostureReminder(std::optional<double> goodRatio, double poorStreakSeconds) = 0;
    virtual void postBreakReminder(int breakPromptCount, double monitoredSeconds) = 0;
    virtual void postHeadphonesDisconnected() = 0;
    virtual void postSessionSummary(const PostureSession& session) = 0;
    virtual void postUpdateInstallFailed(const QString& version) = 0;
    virtual void openNotificationSettings() = 0;
    // Whether openNotificationSettings has a settings program to start on this desktop; a
    // provider that does not know says no, so the button to it stays disabled.
    virtual bool canOpenNotificationSettings() const { return false; }

Q_SIGNALS:
    void authorizationStatusChanged();
};

} // namespace stelvane
