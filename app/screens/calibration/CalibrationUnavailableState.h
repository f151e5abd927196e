#pragma once

#include <QWidget>

#include <functional>

namespace stelvane {

class KitEnvironment;
class KitTextBlock;
class PrimaryButton;

// The unavailable state: the headphones, "Calibration unavailable" and why (the model's
// guidance), "Open Privacy Settings" and "Try Again". The privacy button asks `openSettings`;
// without one (a desktop with no settings page for motion access) it is not shown, and "Try
// Again" stands alone in the middle.
class CalibrationUnavailableState : public QWidget {
    Q_OBJECT
public:
    CalibrationUnavailableState(const KitEnvironment& kit, std::function<void()> openSettings,
        std::function<void()> tryAgain, QWidget* parent = nullptr);

    void setMessage(const QString& message);

    PrimaryButton& privacySettingsButton() const { return *m_privacy; }
    PrimaryButton& tryAgainButton() const { return *m_tryAgain; }

private:
    KitTextBlock* m_message = nullptr;
    PrimaryButton* m_privacy = nullptr;
    PrimaryButton* m_tryAgain = nullptr;
};

} // namespace stelvane
