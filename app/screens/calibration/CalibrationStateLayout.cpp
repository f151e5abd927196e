#include "app/screens/calibration/CalibrationStateLayout.h"

namespace stelvane {

QWidget* calibrationStack(int spacing, std::initializer_list<QWidget*> parts)
{
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* part : parts) {
        layout->addWidget(part);
    }
    return group;
}

CalibrationStateLayout::CalibrationStateLayout(QWidget* state, int spacing)
    : QVBoxLayout(state)
{
    setContentsMargins(padding, padding, padding, padding);
    setSpacing(spacing);
    addStretch();
}

void CalibrationStateLayout::addFull(QWidget* part)
{
    addWidget(part);
}

void CalibrationStateLayout::addCentred(QWidget* part)
{
    addWidget(part, 0, Qt::AlignHCenter);
}

void CalibrationStateLayout::finish()
{
    addStretch();
}

} // namespace stelvane
