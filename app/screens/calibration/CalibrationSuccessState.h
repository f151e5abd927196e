#pragma once

#include <QWidget>

namespace stelvane {

class CalibrationSymbolView;
class CalibrationViewModel;
class KitEnvironment;
class KitTextBlock;
class PrimaryButton;

// The success state: the green check (the view bounces it on arrival and whenever the capture
// target changes), the title of the position just calibrated and a sentence, a card telling
// which positions are calibrated, and "Calibrate Other Position" while one of them is missing.
// `showModel` updates it in place.
class CalibrationSuccessState : public QWidget {
    Q_OBJECT
public:
    CalibrationSuccessState(const KitEnvironment& kit, CalibrationViewModel& model, QWidget* parent = nullptr);

    void showModel();

    CalibrationSymbolView& symbol() const { return *m_symbol; }
    PrimaryButton& otherPositionButton() const { return *m_other; }

private:
    class PositionRow;

    CalibrationViewModel& m_model;
    CalibrationSymbolView* m_symbol = nullptr;
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_message = nullptr;
    PositionRow* m_sitting = nullptr;
    PositionRow* m_lying = nullptr;
    PrimaryButton* m_other = nullptr;
};

} // namespace stelvane
