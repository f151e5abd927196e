/*
 * Gives a settings test control over what the surrounding services answer and a record of what
 * they were asked. A permission request is parked until answer() runs its callback, whereas the
 * login item replies at once from values the test sets beforehand. The log is held by reference,
 * so the list must be built before these objects and outlive them. Opening the system's settings
 * is counted in a field and leaves no log entry.
 */
#pragma once

#include "app/engine/SessionAdjusting.h"
#include "app/services/LoginItemControlling.h"
#include "app/services/NotificationProviding.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Fakes of what the settings model drives. Each writes the calls that matter to one shared
// log, so a test can read their order across services.
namespace stelvane::test {

// Permission requests wait until the test answers them, oldest first.
class HeldNotifications final : public NotificationProviding {
public:
    explicit HeldNotifications(QStringList& log)
        : m_log(log)
    {
    }

    // Comparable as a value, so a test can check a whole list of scheduled times in one
    // expectation.
    struct Reminder {
        int hour = 0;
        int minute = 0;
        friend bool operator==(const Reminder&, const Reminder&) = default;
    };

    NotificationAuthorization authorizationStatus() const override { return status; }
    // The permission state changes, as a refresh or the desktop would change it.
    void setStatus(NotificationAuthorization value)
    {
        // Stored before the signal goes out, so a slot that asks for the status reads the new
        // value.
        status = value;
        Q_EMIT authorizationStatusChanged();
    }
    // Completes within the call and leaves status as it is; a test that wants a change calls
    // setStatus().
    void refreshAuthorization(std::function<void()> done) override
    {
        m_log.append(QStringLiteral("refreshAuthorization"));
        if (done) {
            done();
        }
    }
    void requestAuthorization(std::function<void(bool)> done) override
    {
        m_log.append(QStringLiteral("requestAuthorization"));
        m_pending.push_back(std::move(done));
    }
    std::size_t pendingRequests() const { return m_pending.size(); }
    // Needs at least one pending request. The callback leaves the queue before it runs, so a
    // request made from inside it lines up behind the others, and an empty callback just uses up
    // its turn. The answer does not change status.
    void answer(bool granted)
    {
        auto done = std::move(m_pending.front());
        m_pending.pop_front();
        if (done) {
            done(granted);
        }
    }

    void scheduleDailyReminder(int hour, int minute) override
    {
        m_log.append(QStringLiteral("scheduleDailyReminder"));
        // Grows until the test clears it. Cancelling leaves earlier times here, so the list tells
        // what was asked for and not what is still due.
        scheduled.push_back({hour, minute});
    }
    void cancelDailyReminder() override { m_log.append(QStringLiteral("cancelDailyReminder")); }

    // The empty overrides from here on leave no trace, so a test that compares the whole log does
    // not see these calls.
    void installDelegate(std::function<void(const QUuid&)>, std::function<void()>) override { }
    void scheduleStreakReminder(std::optional<Date>, int) override { }
    void postPostureReminder(std::optional<double>, double) override { }
    void postBreakReminder(int, double) override { }
    void postHeadphonesDisconnected() override { }
    void postSessionSummary(const PostureSession&) override { }
    void postUpdateInstallFailed(const QString&) override { }
    void openNotificationSettings() override { ++settingsOpened; }
    bool canOpenNotificationSettings() const override { return canOpenSettings; }

    std::vector<Reminder> scheduled;
    NotificationAuthorization status = NotificationAuthorization::notDetermined;
    bool canOpenSettings = true;
    int settingsOpened = 0;

private:
    QStringList& m_log;
    std::deque<std::function<void(bool)>> m_pending;
};

// A login item whose state and switch outcome the test scripts.
class ScriptedLoginItem final : public LoginItemControlling {
public:
    explicit ScriptedLoginItem(QStringList& log)
        : m_log(log)
    {
    }

    LoginItemState state() const override { return current; }
    void refresh() override { m_log.append(QStringLiteral("loginItem.refresh")); }
    // The scripted state takes effect before the failure is returned, so a failed switch can still
    // move the item, for example to enabled.
    std::expected<void, LoginItemError> setEnabled(bool enabled) override
    {
        m_log.append(enabled ? QStringLiteral("loginItem.register") : QStringLiteral("loginItem.unregister"));
        if (stateAfterSwitch) {
            current = *stateAfterSwitch;
        }
        if (switchFails) {
            return std::unexpected(LoginItemError{QStringLiteral("read-only folder")});
        }
        return {};
    }
    void openSystemSettings() override { ++settingsOpened; }

    int settingsOpened = 0;
    LoginItemState current = LoginItemState::notRegistered;
    // Empty means that a switch leaves the current state alone.
    std::optional<LoginItemState> stateAfterSwitch;
    bool switchFails = false;

private:
    QStringList& m_log;
};

class RecordingSession final : public SessionAdjusting {
public:
    explicit RecordingSession(QStringList& log)
        : m_log(log)
    {
    }

    void discardSession() override { m_log.append(QStringLiteral("discardSession")); }
    void reloadDetector() override
    {
        m_log.append(QStringLiteral("reloadDetector"));
        ++reloads;
    }

    // Counted as well as logged, so a test can check the number of reloads without searching the
    // log.
    int reloads = 0;

private:
    QStringList& m_log;
};

} // namespace stelvane::test
