#pragma once

#include "app/model/SensitivityLevel.h"
#include "app/model/WarningDelay.h"
#include "app/settings/SettingsForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace stelvane {

class FormStepper;
class SettingsViewModel;

// The settings tab that tunes the posture detector: the sensitivity level and its adaptive
// relaxation, the nudge delay and repeat, and the calibration with its reset. No state of its
// own; the level, the delay and the repeat reload a running session's detector (the model's
// follow-up). "Reset Calibration" shows only while a calibration is stored.
class DetectionSettingsPane final : public SettingsForm {
    Q_OBJECT
public:
    static constexpr int minimumRepeatSeconds = 5;
    static constexpr int maximumRepeatSeconds = 15;

    // `onCalibrate` opens the calibration window.
    DetectionSettingsPane(SettingsViewModel& model, std::function<void()> onCalibrate, QWidget* parent = nullptr);

    static QString sensitivityTitle(SensitivityLevel level);
    static QString sensitivityNote(SensitivityLevel level);
    // "2s", "5s", …
    static QString secondsText(qint64 seconds);
    static QString calibrationNote(bool calibrated);

private:
    void refresh() override;

    std::function<void()> m_onCalibrate;
    QComboBox* m_sensitivity = nullptr;
    FormNote* m_sensitivityNote = nullptr;
    QCheckBox* m_adaptive = nullptr;
    QComboBox* m_delay = nullptr;
    FormStepper* m_repeat = nullptr;
    FormNote* m_calibrationNote = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace stelvane
