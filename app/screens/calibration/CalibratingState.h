#pragma once

#include <QWidget>

namespace stelvane {

class CalibrationSymbolView;
class CalibrationViewModel;
class KitEnvironment;
class KitTextBlock;
class PrimaryButton;
class SymbolTextLabel;

// The calibrating state: the symbol of the position the head is in (pulsing while a capture
// runs), the instructions, the live angle with the position's label, a rejected capture's
// message in amber, and the two capture buttons. `showModel` updates it in place.
class CalibratingState : public QWidget {
    Q_OBJECT
public:
    CalibratingState(const KitEnvironment& kit, CalibrationViewModel& model, QWidget* parent = nullptr);

    void showModel();

    CalibrationSymbolView& symbol() const { return *m_symbol; }
    PrimaryButton& sittingButton() const { return *m_sitting; }
    PrimaryButton& lyingButton() const { return *m_lying; }

private:
    CalibrationViewModel& m_model;
    CalibrationSymbolView* m_symbol = nullptr;
    KitTextBlock* m_angle = nullptr;
    SymbolTextLabel* m_position = nullptr;
    SymbolTextLabel* m_failure = nullptr;
    PrimaryButton* m_sitting = nullptr;
    PrimaryButton* m_lying = nullptr;
};

} // namespace stelvane
