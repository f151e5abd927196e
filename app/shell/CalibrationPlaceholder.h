#pragma once

#include "app/model/PostureContext.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace stelvane {

class CalibrationViewModel;

// The calibration window's interim screen: the live head pitch, the position it is detected
// in, why calibration cannot run yet, the outcome of the last capture, and the two capture
// buttons. It begins the model's calibration when shown and ends it when hidden or deleted;
// the hide and show of a minimised window leave a capture running.
class CalibrationPlaceholder final : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationPlaceholder(CalibrationViewModel& model, QWidget* parent = nullptr);
    ~CalibrationPlaceholder() override;

    // "Head pitch: 12°" in whole degrees, looking down positive; a dash without a reading.
    static QString pitchText(std::optional<double> radians);
    static QString positionText(PostureContext context);

    QPushButton& sittingButton() const { return *m_sitting; }
    QPushButton& lyingButton() const { return *m_lying; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showModel();
    void endCalibration();

    QPointer<CalibrationViewModel> m_model;
    bool m_open = false;
    QLabel* m_pitch = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_guidance = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_sitting = nullptr;
    QPushButton* m_lying = nullptr;
};

} // namespace stelvane
