#pragma once

#include "app/screens/monitoring/OnboardingStep.h"

#include <QWidget>

namespace stelvane {

// What assistive technology reads for the dots: "Step 3 of 5" on the third of five steps.
QString stepIndicatorLabel(OnboardingStep current);

// The welcome flow's progress: one 7-point dot per step, 6 apart, the current one in the
// accent and the others in the secondary label colour at 0.3. No visible text; one element
// for assistive technology.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit StepIndicator(OnboardingStep current, QWidget* parent = nullptr);

    OnboardingStep current() const { return m_current; }
    void setCurrent(OnboardingStep current);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingStep m_current;
};

} // namespace stelvane
