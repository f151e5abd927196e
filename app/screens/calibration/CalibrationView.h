#pragma once

#include "app/model/PostureContext.h"
#include "app/screens/calibration/CalibrationLook.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;

namespace stelvane {

class CalibratingState;
class CalibrationSuccessState;
class CalibrationUnavailableState;
class CalibrationViewModel;
class KitEnvironment;
class PrimaryButton;
class TextButton;

// The calibration window's content: one of three states over a bar with "Cancel" (only while a
// capture runs; it abandons the capture) and "Done", the default button: Return closes the
// window at any time, a capture included. The state is chosen again on every change of the
// model and switches in place, without animation; each state updates its widgets in place.
//
// Showing the view begins the model's calibration (motion claim, live samples, the calibrating
// mark) and hiding or deleting it ends it, once each, so Done, the close button and the end of
// the application all end it. The hide and show of a minimised window change nothing. The
// model must outlive the view.
class CalibrationView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{420, 420};
    static constexpr QSize idealSize{460, 480};

    struct Actions {
        // Opens the desktop's settings page for motion access. Empty where the desktop has no
        // such page; "Open Privacy Settings" is then shown disabled.
        std::function<void()> openMotionPrivacySettings = {};
        // Closes the window that holds the view ("Done", Return).
        std::function<void()> dismiss = {};
    };

    CalibrationView(const KitEnvironment& kit, CalibrationViewModel& model, Actions actions, QWidget* parent = nullptr);
    ~CalibrationView() override;

    CalibrationScreenState shownState() const { return m_state.value_or(CalibrationScreenState::calibrating); }

    CalibratingState& calibratingState() const { return *m_calibrating; }
    CalibrationSuccessState& successState() const { return *m_success; }
    CalibrationUnavailableState& unavailableState() const { return *m_unavailable; }
    TextButton& cancelButton() const { return *m_cancel; }
    PrimaryButton& doneButton() const { return *m_done; }

    QSize sizeHint() const override { return idealSize; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showModel();
    void endCalibration();

    QPointer<CalibrationViewModel> m_model;
    Actions m_actions;
    bool m_open = false;
    std::optional<CalibrationScreenState> m_state;
    // The capture target the last change showed; the success check bounces when it changes.
    std::optional<PostureContext> m_captureTarget;
    QStackedWidget* m_pages = nullptr;
    CalibratingState* m_calibrating = nullptr;
    CalibrationSuccessState* m_success = nullptr;
    CalibrationUnavailableState* m_unavailable = nullptr;
    TextButton* m_cancel = nullptr;
    PrimaryButton* m_done = nullptr;
};

} // namespace stelvane
