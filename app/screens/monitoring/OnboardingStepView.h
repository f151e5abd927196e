#pragma once

#include "app/screens/monitoring/OnboardingStep.h"
#include "app/services/HeadMotionOrigin.h"

#include <QWidget>

#include <functional>

namespace stelvane {

class KitEnvironment;
class KitTextBlock;
class NotificationPermissionControl;
class NotificationProviding;
class PrimaryButton;
class SettingsViewModel;
class ToggleSwitch;

// The content of one welcome step, centred: the step's symbol on a tinted disc, the title, the
// body and the step's controls ("Hear the nudge", the permission row, or the launch-at-login
// and tray-only switches). A new step is shown in place. Each arrival at the headset step
// primes motion, and each arrival at the notifications step refreshes the permission status.
// The models must outlive it.
class OnboardingStepView : public QWidget {
    Q_OBJECT
public:
    static constexpr int badgeSize = 120;
    static constexpr int textWidth = 420;
    static constexpr int switchesWidth = 340;

    OnboardingStepView(const KitEnvironment& kit, SettingsViewModel& settings, NotificationProviding& notifications,
        HeadMotionOrigin motionOrigin, std::function<void()> primeMotion, QWidget* parent = nullptr);

    OnboardingStep step() const { return m_step; }
    void setStep(OnboardingStep step);

    // Menu-bar-only mode can take effect only with a tray host; without one its switch is
    // shown disabled and its stored value kept.
    void setMenuBarOnlyAvailable(bool available);
    // Whether this run can sync the history to the cloud, which the privacy step mentions
    // only then; off at first.
    void setSyncAvailable(bool available);

private:
    class StepBadge;

    void showStep();
    void arrive();
    void followSettings();

    SettingsViewModel& m_settings;
    HeadMotionOrigin m_motionOrigin;
    std::function<void()> m_primeMotion;
    OnboardingStep m_step = OnboardingStep::welcome;
    bool m_syncAvailable = false;
    StepBadge* m_badge = nullptr;
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_body = nullptr;
    PrimaryButton* m_hearNudge = nullptr;
    NotificationPermissionControl* m_permission = nullptr;
    QWidget* m_switches = nullptr;
    ToggleSwitch* m_launchAtLogin = nullptr;
    ToggleSwitch* m_menuBarOnly = nullptr;
};

} // namespace stelvane
