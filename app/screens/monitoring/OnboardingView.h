#pragma once

#include "app/screens/monitoring/OnboardingStep.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

namespace stelvane {

class Clock;
class KitAnimation;
class KitEnvironment;
class NotificationProviding;
class OnboardingStepView;
class PrimaryButton;
class SettingsStore;
class SettingsViewModel;
class StepIndicator;
class TextButton;

// The first-run welcome: five steps, each replacing the last in place with a 0.2 s ease-in-out
// cross-fade (at once under reduce motion), over a bar with the step dots, "Back" (on every
// step but the first) and the forward button, which answers Return: "Next", and on the last
// step "Get Started". Fixed at 560 × 470, starting at the first step.
//
// "Get Started" finishes: the settings are copied, marked onboarded, stamped with the first
// calibration date when calibrated and undated, and written back (saved at once); then
// `finished` runs (the scene opens calibration) and `dismiss` closes the window. Closing the
// window before that leaves the flow unfinished and keeps every choice made on the way.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{560, 470};

    // Each must outlive the view.
    struct Services {
        SettingsStore& store;
        SettingsViewModel& settings;
        NotificationProviding& notifications;
        // Stamps the first calibration date.
        const Clock& clock;
        // Where head motion comes from, for the headset step.
        HeadMotionOrigin motionOrigin = {};
    };

    struct Actions {
        // Warms head motion up while the headset step explains it; runs on every arrival there.
        std::function<void()> primeMotion = {};
        // After finishing; opens calibration.
        std::function<void()> finished = {};
        // Closes the window that holds the view.
        std::function<void()> dismiss = {};
    };

    OnboardingView(const KitEnvironment& kit, Services services, Actions actions, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingStep step() const { return m_step; }
    // Back to the previous step, on to the next, or finishing on the last; as the buttons do.
    void goBack();
    void goForward();

    // See OnboardingStepView::setMenuBarOnlyAvailable.
    void setMenuBarOnlyAvailable(bool available);
    // See OnboardingStepView::setSyncAvailable.
    void setSyncAvailable(bool available);

    // Ends a running cross-fade at once (tests and the gallery).
    void finishTransition();
    bool isTransitioning() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class FadingSnapshot;

    void setStep(OnboardingStep step);
    void finish();

    SettingsStore& m_store;
    const Clock& m_clock;
    Actions m_actions;
    OnboardingStep m_step = OnboardingStep::welcome;
    OnboardingStepView* m_stepView = nullptr;
    StepIndicator* m_indicator = nullptr;
    TextButton* m_back = nullptr;
    PrimaryButton* m_forward = nullptr;
    FadingSnapshot* m_fading = nullptr;
    KitAnimation* m_fade = nullptr;
};

} // namespace stelvane
