#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/model/AppSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace stelvane {

class AudioFeedbackProviding;
class Clock;
class HistoryStore;
class LoginItemControlling;
class NotificationProviding;
class SessionAdjusting;
class SettingsStore;
enum class LoginItemState;

// What runs after a plain setting was written.
enum class SettingFollowUp { none, reloadDetector };

// One AppSettings field that a control writes as it stands, and what runs after each write.
template <class T>
struct PlainSetting {
    T AppSettings::* field = nullptr;
    SettingFollowUp followUp = SettingFollowUp::none;
};

template <class T>
class SettingBinding;

// The one model behind the settings panes, the settings scene and onboarding. It keeps no copy
// of the settings: reads go to the store (settingsChanged follows every change, whoever made
// it), and every write copies the store's settings, changes the copy, stamps the first
// calibration date when the copy is calibrated and has none, and assigns the whole copy back,
// which saves it. No write compares with the old value first, so writing an unchanged value
// still saves and still runs its follow-up. On top of that it carries the side effects of a
// few settings (notification permission, the daily reminder, the login item, the two modes and
// the detector reload), the cue preview and the two resets. Its own values (the login-item
// message, deletesEverywhere and the four callbacks) notify through one coarse changed(). Main
// thread only; the services must outlive it.
class SettingsViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> loginItemMessage READ loginItemMessage NOTIFY changed)
    Q_PROPERTY(bool deletesEverywhere READ deletesEverywhere WRITE setDeletesEverywhere NOTIFY changed)

public:
    struct Services {
        SettingsStore& store;
        // resetEverything deletes every session here.
        HistoryStore& history;
        NotificationProviding& notifications;
        AudioFeedbackProviding& audio;
        LoginItemControlling& loginItem;
        SessionAdjusting& session;
        // Stamps the first calibration date.
        const Clock& clock;
        // The user's calendar as it is now, asked at every use, so a zone change reaches the
        // reminder time's next read.
        std::function<Calendar()> calendar;
    };

    // The settings written as they stand. Three of them reconfigure a running session's detector.
    struct Plain {
        static constexpr PlainSetting<SensitivityLevel> sensitivity{
            &AppSettings::sensitivity, SettingFollowUp::reloadDetector};
        static constexpr PlainSetting<WarningDelay> warningDelay{
            &AppSettings::warningDelay, SettingFollowUp::reloadDetector};
        static constexpr PlainSetting<qint64> warningIntervalSeconds{
            &AppSettings::warningIntervalSeconds, SettingFollowUp::reloadDetector};
        static constexpr PlainSetting<bool> adaptiveSensitivityEnabled{&AppSettings::adaptiveSensitivityEnabled};
        static constexpr PlainSetting<bool> showSessionSummaryOnStop{&AppSettings::showSessionSummaryOnStop};
        static constexpr PlainSetting<BeepSound> beepSound{&AppSettings::beepSound};
        static constexpr PlainSetting<bool> soundEnabled{&AppSettings::soundEnabled};
        static constexpr PlainSetting<double> cueVolume{&AppSettings::cueVolume};
        static constexpr PlainSetting<bool> audioDuckingEnabled{&AppSettings::audioDuckingEnabled};
        static constexpr PlainSetting<bool> streakReminderEnabled{&AppSettings::streakReminderEnabled};
        static constexpr PlainSetting<bool> breakRemindersEnabled{&AppSettings::breakRemindersEnabled};
        static constexpr PlainSetting<qint64> breakIntervalMinutes{&AppSettings::breakIntervalMinutes};
        static constexpr PlainSetting<bool> autoStartOnConnect{&AppSettings::autoStartOnConnect};
        static constexpr PlainSetting<bool> pauseWhenLocked{&AppSettings::pauseWhenLocked};
        static constexpr PlainSetting<bool> autoCheckUpdates{&AppSettings::autoCheckUpdates};
        static constexpr PlainSetting<bool> autoInstallUpdates{&AppSettings::autoInstallUpdates};
    };

    static inline const QString loginItemFailedMessage = QStringLiteral(
        "Stelvane couldn't be added to your login items. Check that you can write to your autostart folder, then "
        "try again.");
    static inline const QString loginItemApprovalMessage
        = QStringLiteral("Turn on Stelvane's entry in your autostart folder.");
    static inline const QString loginItemNotFoundMessage
        = QStringLiteral("Your autostart folder starts another copy of Stelvane. Remove its entry, then try again.");

    // No message, no callbacks, deletesEverywhere false.
    explicit SettingsViewModel(Services services, QObject* parent = nullptr);
    ~SettingsViewModel() override;

    // The live settings; settingsChanged follows them.
    const AppSettings& settings() const;

    // A two-way handle over one plain setting for a control.
    template <class T>
    SettingBinding<T> binding(PlainSetting<T> setting)
    {
        return SettingBinding<T>(this, setting);
    }

    // --- Settings with side effects (read them from settings())

    // Saved at once; switching on asks for permission and switches back off when refused.
    void setNotificationsEnabled(bool on);
    // Saved at once. Off cancels the daily reminder; on asks for permission, switches back off
    // when refused and, when granted, schedules the reminder if it is still on by then.
    void setRemindersEnabled(bool on);
    // The stored hour and minute on the calendar's first day (year 1, January 1, as a time
    // picker's value), in the current calendar; now when they name no time of day.
    Date reminderTime() const;
    // Stores the hour and minute of `time` in the current calendar (9:00 for a time the
    // calendar cannot read) and reschedules at once when reminders are on, without asking.
    void setReminderTime(Date time);
    // Both call their mode callback after every write, changed or not.
    void setMenuBarOnlyMode(bool on);
    void setAppearanceMode(AppearanceMode mode);
    // Registers or unregisters the app; a failure either way leaves the switch off and says so
    // in loginItemMessage.
    void setLaunchAtLogin(bool on);

    // --- Other operations

    // Asks for permission; afterwards records that it asked and, when granted, switches
    // notifications on. `done` runs later with the answer, and not at all once the model is gone.
    void requestNotificationAuthorization(std::function<void(bool granted)> done = {});
    // Reads the permission state again; the caller does not wait.
    void refreshNotificationAuthorization();
    // Plays the chosen cue at the chosen volume, with the dip when it is on; also with sound off.
    void previewSound();
    // Brings the switch and the message in line with the login item as the system now reports it.
    void refreshLoginItemMessage();
    // Ends a running session unsaved, cancels the daily reminder, deletes the history,
    // unregisters the login item, restores the default settings and asks for onboarding.
    void resetEverything();
    // Ends a running session unsaved and forgets the calibration; the first calibration date stays.
    void resetCalibration();

    static std::optional<QString> messageForLoginItemState(LoginItemState state);

    // The day reminderTime places its hour and minute on, as a time picker's value has it.
    static inline const QDate timeOfDayReference{1, 1, 1};

    // --- What the panes read beside the settings

    // The permission state and the notification settings shortcut.
    NotificationProviding& notifications() const { return m_notifications; }
    // The login item's own settings shortcut.
    LoginItemControlling& loginItem() const { return m_loginItem; }
    // The session and the history the resets act on.
    SessionAdjusting& session() const { return m_session; }
    HistoryStore& history() const { return m_history; }
    const Clock& clock() const { return m_clock; }
    // The user's calendar as it is now.
    Calendar calendar() const { return m_calendar(); }

    // --- Observed values of the model itself (changed())

    // The explanation under the launch-at-login switch; none at first.
    const std::optional<QString>& loginItemMessage() const { return m_loginItemMessage; }
    // Deletions also reach the user's other devices (the store is mirrored to the cloud).
    bool deletesEverywhere() const { return m_deletesEverywhere; }
    void setDeletesEverywhere(bool deletesEverywhere);

    // Installed by the composition root; each assignment notifies.
    const std::function<void(bool)>& onMenuBarOnlyModeChanged() const { return m_onMenuBarOnlyModeChanged; }
    void setOnMenuBarOnlyModeChanged(std::function<void(bool)> callback);
    const std::function<void(AppearanceMode)>& onAppearanceModeChanged() const { return m_onAppearanceModeChanged; }
    void setOnAppearanceModeChanged(std::function<void(AppearanceMode)> callback);
    const std::function<void()>& onHistoryChanged() const { return m_onHistoryChanged; }
    void setOnHistoryChanged(std::function<void()> callback);
    const std::function<void()>& onRequestOnboarding() const { return m_onRequestOnboarding; }
    void setOnRequestOnboarding(std::function<void()> callback);

Q_SIGNALS:
    // The stored settings changed.
    void settingsChanged();
    // The model's own values or callbacks changed.
    void changed();

private:
    template <class T>
    friend class SettingBinding;

    // The write rule; every change to the settings goes through here.
    void writeSettings(const std::function<void(AppSettings&)>& change);
    void runFollowUp(SettingFollowUp followUp);
    void setLoginItemMessage(const std::optional<QString>& message);

    SettingsStore& m_store;
    HistoryStore& m_history;
    NotificationProviding& m_notifications;
    AudioFeedbackProviding& m_audio;
    LoginItemControlling& m_loginItem;
    SessionAdjusting& m_session;
    const Clock& m_clock;
    std::function<Calendar()> m_calendar;

    std::optional<QString> m_loginItemMessage;
    bool m_deletesEverywhere = false;
    std::function<void(bool)> m_onMenuBarOnlyModeChanged;
    std::function<void(AppearanceMode)> m_onAppearanceModeChanged;
    std::function<void()> m_onHistoryChanged;
    std::function<void()> m_onRequestOnboarding;
};

// A control's two-way handle over one plain setting. It holds the model weakly: once the model
// is gone it reads the default value and writes nothing.
template <class T>
class SettingBinding {
public:
    SettingBinding(SettingsViewModel* model, PlainSetting<T> setting)
        : m_model(model)
        , m_setting(setting)
    {
    }

    T value() const { return m_model ? m_model->settings().*m_setting.field : AppSettings{}.*m_setting.field; }

    // The write rule with the new value, then the setting's follow-up.
    void setValue(const T& value) const
    {
        if (!m_model) {
            return;
        }
        m_model->writeSettings([this, &value](AppSettings& settings) { settings.*m_setting.field = value; });
        if (m_model) {
            m_model->runFollowUp(m_setting.followUp);
        }
    }

private:
    QPointer<SettingsViewModel> m_model;
    PlainSetting<T> m_setting;
};

} // namespace stelvane
