/*
 * Carries out settings changes together with the effects that belong to them. A setter stores the
 * new value first and then acts: it asks for permission, schedules or cancels the reminder, or
 * calls an installed callback; launch at login asks the system first and stores the outcome.
 * Permission answers come back through callbacks that hold the model weakly and edit the settings
 * as they stand by then. The full reset puts the defaults straight into the store and so has to
 * perform the side effects itself.
 */
#include "app/settings/SettingsViewModel.h"

#include "app/engine/SessionAdjusting.h"
#include "app/foundation/Clock.h"
#include "app/foundation/Observable.h"
#include "app/services/AudioFeedbackProviding.h"
#include "app/services/LoginItemControlling.h"
#include "app/services/NotificationProviding.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"

#include <algorithm>
#include <limits>

namespace stelvane {

namespace {

// A stored hour or minute as the reminder schedule takes it; the schedule clamps it further.
int reminderComponent(qint64 value)
{
    // Narrowing without the clamp could turn a bad value into a plausible one: 4294967305 (2^32 +
    // 9) would become hour 9. Clamped, it becomes 2147483647 and stays out of range.
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Runs a stored callback through a copy, so a callback that replaces itself stays intact.
template <class Callback, class... Args>
void callIfSet(const Callback& callback, Args... args)
{
    if (auto copy = callback) {
        copy(args...);
    }
}

} // namespace

SettingsViewModel::SettingsViewModel(Services services, QObject* parent)
    : QObject(parent)
    , m_store(services.store)
    , m_history(services.history)
    , m_notifications(services.notifications)
    , m_audio(services.audio)
    , m_loginItem(services.loginItem)
    , m_session(services.session)
    , m_clock(services.clock)
    , m_calendar(std::move(services.calendar))
{
    // The write methods don't emit settingsChanged themselves; they rely on this relay from the
    // store.
    connect(&m_store, &SettingsStore::settingsChanged, this, &SettingsViewModel::settingsChanged);
}

SettingsViewModel::~SettingsViewModel() = default;

const AppSettings& SettingsViewModel::settings() const
{
    return m_store.settings();
}

void SettingsViewModel::writeSettings(const std::function<void(AppSettings&)>& change)
{
    AppSettings copy = m_store.settings();
    change(copy);
    // Runs after the change, so a calibration that the change brings in is stamped within the same
    // save.
    copy.noteFirstCalibration(m_clock.now());
    m_store.setSettings(copy);
}

void SettingsViewModel::runFollowUp(SettingFollowUp followUp)
{
    switch (followUp) {
    case SettingFollowUp::none:
        return;
    case SettingFollowUp::reloadDetector:
        m_session.reloadDetector();
        return;
    }
}

void SettingsViewModel::setNotificationsEnabled(bool on)
{
    writeSettings([on](AppSettings& s) { s.notificationsEnabled = on; });
    if (!on) {
        return;
    }
    // Only a refusal needs work here: when permission is granted, requestNotificationAuthorization
    // has already stored notificationsEnabled as true.
    requestNotificationAuthorization([self = QPointer(this)](bool granted) {
        if (self && !granted) {
            self->writeSettings([](AppSettings& s) { s.notificationsEnabled = false; });
        }
    });
}

void SettingsViewModel::setRemindersEnabled(bool on)
{
    writeSettings([on](AppSettings& s) { s.remindersEnabled = on; });
    if (!on) {
        m_notifications.cancelDailyReminder();
        return;
    }
    // A granted request also switches notificationsEnabled on, while a refusal takes back the
    // reminder switch alone.
    requestNotificationAuthorization([self = QPointer(this)](bool granted) {
        if (!self) {
            return;
        }
        if (!granted) {
            self->writeSettings([](AppSettings& s) { s.remindersEnabled = false; });
            return;
        }
        // Switched off while the question was open: a reminder now would fire against the setting.
        const AppSettings& now = self->settings();
        // The hour and minute come from the current settings too, so a time picked during the wait
        // is the one scheduled.
        if (now.remindersEnabled) {
            self->m_notifications.scheduleDailyReminder(
                reminderComponent(now.reminderHour), reminderComponent(now.reminderMinute));
        }
    });
}

Date SettingsViewModel::reminderTime() const
{
    const AppSettings& s = settings();
    // The range is checked on the 64-bit values, before the casts to int can cut anything off. A
    // stored 23:59 passes; 24:00 fails and the method falls through to the clock.
    if (s.reminderHour >= 0 && s.reminderHour < 24 && s.reminderMinute >= 0 && s.reminderMinute < 60) {
        const QTime time(static_cast<int>(s.reminderHour), static_cast<int>(s.reminderMinute));
        // A time that the calendar cannot place on the reference day also ends at the clock's
        // value below.
        if (const auto date = m_calendar().date(timeOfDayReference, time)) {
            return *date;
        }
    }
    return m_clock.now();
}

void SettingsViewModel::setReminderTime(Date time)
{
    const auto parts = m_calendar().components(time);
    const qint64 hour = parts ? parts->hour : 9;
    const qint64 minute = parts ? parts->minute : 0;
    writeSettings([hour, minute](AppSettings& s) {
        s.reminderHour = hour;
        s.reminderMinute = minute;
    });
    // With reminders off only the stored time changes; setRemindersEnabled reads it from the
    // settings when they are switched on.
    if (settings().remindersEnabled) {
        m_notifications.scheduleDailyReminder(reminderComponent(hour), reminderComponent(minute));
    }
}

void SettingsViewModel::setMenuBarOnlyMode(bool on)
{
    writeSettings([on](AppSettings& s) { s.menuBarOnlyMode = on; });
    // Called after the write, so a callback that reads settings() finds the new mode there.
    callIfSet(m_onMenuBarOnlyModeChanged, on);
}

void SettingsViewModel::setAppearanceMode(AppearanceMode mode)
{
    writeSettings([mode](AppSettings& s) { s.appearanceMode = mode; });
    callIfSet(m_onAppearanceModeChanged, mode);
}

// The system is asked before anything is stored, so a failed registration is never saved as on.
void SettingsViewModel::setLaunchAtLogin(bool on)
{
    // The error itself says nothing the user can act on beyond the message.
    if (!m_loginItem.setEnabled(on)) {
        writeSettings([](AppSettings& s) { s.launchAtLoginEnabled = false; });
        setLoginItemMessage(loginItemFailedMessage);
        return;
    }
    writeSettings([on](AppSettings& s) { s.launchAtLoginEnabled = on; });
    // Registering can succeed and still need approval, so the state is read afterwards to choose
    // the message. Switching off clears whatever message was shown.
    setLoginItemMessage(on ? messageForLoginItemState(m_loginItem.state()) : std::nullopt);
}

void SettingsViewModel::requestNotificationAuthorization(std::function<void(bool granted)> done)
{
    // The answer is stored before `done` runs, so a correction made in `done`, such as switching a
    // refused setting back off, is the later write and wins.
    m_notifications.requestAuthorization([self = QPointer(this), done = std::move(done)](bool granted) {
        if (!self) {
            return;
        }
        // The settings as they are now: changes made during the wait stay.
        self->writeSettings([granted](AppSettings& s) {
            s.hasRequestedNotificationAuthorization = true;
            // A refusal leaves notificationsEnabled as it is; a caller that wants it off does that
            // in its own `done`.
            if (granted) {
                s.notificationsEnabled = true;
            }
        });
        // The default argument is an empty function, and calling one would throw
        // std::bad_function_call.
        if (done) {
            done(granted);
        }
    });
}

void SettingsViewModel::refreshNotificationAuthorization()
{
    m_notifications.refreshAuthorization();
}

void SettingsViewModel::previewSound()
{
    const AppSettings& s = settings();
    m_audio.play(s.beepSound, s.cueVolume, s.audioDuckingEnabled);
}

void SettingsViewModel::refreshLoginItemMessage()
{
    m_loginItem.refresh();
    const LoginItemState state = m_loginItem.state();
    const bool enabled = state == LoginItemState::enabled;
    // The switch follows the system, for example after the user removed the entry by hand.
    if (settings().launchAtLoginEnabled != enabled) {
        // Written only on a difference, because writeSettings saves even an unchanged value.
        writeSettings([enabled](AppSettings& s) { s.launchAtLoginEnabled = enabled; });
    }
    // In the remaining states neither branch runs, so a message left by setLaunchAtLogin, such as
    // the failure text, stays visible.
    if (enabled) {
        setLoginItemMessage(std::nullopt);
    } else if (state == LoginItemState::requiresApproval) {
        setLoginItemMessage(messageForLoginItemState(state));
    }
}

void SettingsViewModel::resetEverything()
{
    m_session.discardSession();
    // Cancelled here because storing the defaults below does not pass through setRemindersEnabled.
    m_notifications.cancelDailyReminder();
    m_history.deleteAll();
    if (settings().launchAtLoginEnabled) {
        // Nothing to tell: the defaults switch it off whatever the system answered.
        static_cast<void>(m_loginItem.setEnabled(false));
        m_loginItem.refresh();
    }
    // settings() returns a reference to the store's own object, so the old modes are copied out
    // before the defaults replace them.
    const bool wasMenuBarOnly = settings().menuBarOnlyMode;
    const AppearanceMode wasAppearance = settings().appearanceMode;
    // The defaults are uncalibrated, so the write rule's date stamp has nothing to do.
    m_store.setSettings(AppSettings::defaults());
    setLoginItemMessage(std::nullopt);
    const bool menuBarOnly = settings().menuBarOnlyMode;
    const AppearanceMode appearance = settings().appearanceMode;
    // Unlike the setters, the reset calls a mode callback only on a real change: if the mode was
    // on and the defaults have it off, the callback receives false.
    if (wasMenuBarOnly != menuBarOnly) {
        callIfSet(m_onMenuBarOnlyModeChanged, menuBarOnly);
    }
    if (wasAppearance != appearance) {
        callIfSet(m_onAppearanceModeChanged, appearance);
    }
    callIfSet(m_onHistoryChanged);
    // Comes last, so onboarding opens on settings and history that are already reset.
    callIfSet(m_onRequestOnboarding);
}

void SettingsViewModel::resetCalibration()
{
    m_session.discardSession();
    // All three values go in one write, so no half-cleared calibration is ever stored.
    writeSettings([](AppSettings& s) {
        s.baselinePitch.reset();
        s.uprightGravity.reset();
        s.reclinedGravity.reset();
    });
    // No history is deleted here; the callback is used because the handler AppContainer installs
    // refreshes the screen models.
    callIfSet(m_onHistoryChanged);
}

std::optional<QString> SettingsViewModel::messageForLoginItemState(LoginItemState state)
{
    switch (state) {
    case LoginItemState::requiresApproval:
        return loginItemApprovalMessage;
    case LoginItemState::notFound:
        return loginItemNotFoundMessage;
    // These states have no text, and the empty result clears the message when setLaunchAtLogin
    // passes it on.
    case LoginItemState::notRegistered:
    case LoginItemState::enabled:
    case LoginItemState::unknown:
        break;
    }
    return std::nullopt;
}

void SettingsViewModel::setLoginItemMessage(const std::optional<QString>& message)
{
    if (assignIfChanged(m_loginItemMessage, message)) {
        Q_EMIT changed();
    }
}

void SettingsViewModel::setDeletesEverywhere(bool deletesEverywhere)
{
    if (assignIfChanged(m_deletesEverywhere, deletesEverywhere)) {
        Q_EMIT changed();
    }
}

void SettingsViewModel::setOnMenuBarOnlyModeChanged(std::function<void(bool)> callback)
{
    // Two std::function values cannot be compared, so changed() goes out on each assignment, even
    // of the same callback.
    m_onMenuBarOnlyModeChanged = std::move(callback);
    Q_EMIT changed();
}

void SettingsViewModel::setOnAppearanceModeChanged(std::function<void(AppearanceMode)> callback)
{
    m_onAppearanceModeChanged = std::move(callback);
    Q_EMIT changed();
}

void SettingsViewModel::setOnHistoryChanged(std::function<void()> callback)
{
    m_onHistoryChanged = std::move(callback);
    Q_EMIT changed();
}

void SettingsViewModel::setOnRequestOnboarding(std::function<void()> callback)
{
    // Assigning an empty function uninstalls the callback; callIfSet then skips it.
    m_onRequestOnboarding = std::move(callback);
    Q_EMIT changed();
}

} // namespace stelvane
