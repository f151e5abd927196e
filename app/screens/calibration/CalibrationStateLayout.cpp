/*
 * Lays out a column whose gaps shrink before its height has to grow. The constructor puts a
 * stretch above the parts and finish one below, which centres the group, so parts go in between
 * those calls. heightForWidth reports the tightest height, and setGeometry chooses the actual gap.
 */
#include "app/screens/calibration/CalibrationStateLayout.h"

#include <algorithm>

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
    , m_spacing(spacing)
    , m_leastSpacing(spacing / 3)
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

int CalibrationStateLayout::gapCount() const
{
    int shown = 0;
    for (int i = 0; i < count(); ++i) {
        // Stretches have no widget and are skipped. isHidden is used because isVisible would also
        // be false while a parent is not yet shown.
        const QWidget* part = itemAt(i)->widget();
        if (part && !part->isHidden()) {
            ++shown;
        }
    }
    return std::max(shown - 1, 0);
}

int CalibrationStateLayout::heightForWidth(int width) const
{
    // Subtracting from the current spacing gives the same answer whatever gap is set now.
    return QVBoxLayout::heightForWidth(width) - gapCount() * (spacing() - m_leastSpacing);
}

void CalibrationStateLayout::setGeometry(const QRect& rect)
{
    const int gaps = gapCount();
    int wanted = m_spacing;
    if (gaps > 0) {
        const int atFullSpacing = QVBoxLayout::heightForWidth(rect.width()) + gaps * (m_spacing - spacing());
        const int excess = atFullSpacing - rect.height();
        if (excess > 0) {
            // The division rounds up so the gaps save enough: 10 pixels over across 4 gaps takes 3
            // from each, so 22 becomes 19.
            wanted = std::max(m_leastSpacing, m_spacing - (excess + gaps - 1) / gaps);
        }
    }
    // Setting it invalidates the layout; an equal value would ask for another pass for nothing.
    if (wanted != spacing()) {
        setSpacing(wanted);
    }
    QVBoxLayout::setGeometry(rect);
}

} // namespace stelvane
