#pragma once

#include "app/model/BeepSound.h"
#include "app/services/NotificationAuthorization.h"
#include "app/settings/SettingsForm.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QSlider;
class QTimeEdit;

namespace stelvane {

class FormStepper;
class KitEnvironment;
class SettingsViewModel;

// The settings tab for how a nudge sounds, which notifications come and when, the summary
// after a session and movement breaks. No state of its own beyond the notification permission
// it shows, which it asks to be read again each time it is shown. Blocked (permission denied,
// or no notification service) disables the notification switches without changing them.
class AlertsSettingsPane final : public SettingsForm {
    Q_OBJECT
public:
    static constexpr int minimumBreakMinutes = 15;
    static constexpr int maximumBreakMinutes = 90;
    static constexpr int breakMinutesStep = 5;

    // What the button under the permission sentence does.
    enum class PermissionAction { requestPermission, openSettings };

    // The permission row of one state: a tinted symbol, a sentence, and maybe a button.
    struct PermissionRow {
        QString symbol;
        DynamicColor tint;
        QString sentence;
        std::optional<PermissionAction> action;
        QString actionTitle;
    };

    AlertsSettingsPane(SettingsViewModel& model, const KitEnvironment& kit, QWidget* parent = nullptr);

    static bool isBlocked(NotificationAuthorization status);
    static PermissionRow permissionRow(NotificationAuthorization status);
    static QString cueSoundTitle(BeepSound sound);
    // The streak reminder's sentence around an hour as the locale writes it.
    static QString streakNote(const QString& hourText);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh() override;
    void runPermissionAction();

    QCheckBox* m_sound = nullptr;
    QWidget* m_cueSoundRow = nullptr;
    QComboBox* m_cueSound = nullptr;
    QWidget* m_volumeRow = nullptr;
    QSlider* m_volume = nullptr;
    QCheckBox* m_dim = nullptr;
    QCheckBox* m_notifications = nullptr;
    SymbolLabel* m_permissionSymbol = nullptr;
    FormNote* m_permissionSentence = nullptr;
    LinkButton* m_permissionButton = nullptr;
    std::optional<PermissionAction> m_permissionAction;
    QCheckBox* m_dailyReminder = nullptr;
    QWidget* m_reminderTimeRow = nullptr;
    QTimeEdit* m_reminderTime = nullptr;
    QCheckBox* m_streakReminder = nullptr;
    FormNote* m_streakNote = nullptr;
    QCheckBox* m_summary = nullptr;
    QCheckBox* m_breaks = nullptr;
    FormNote* m_breaksBlockedNote = nullptr;
    FormStepper* m_breakInterval = nullptr;
};

} // namespace stelvane
