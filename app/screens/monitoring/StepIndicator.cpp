/*
 * Draws one dot per onboarding step and keeps a matching accessible name. The current step is the
 * only state, and setCurrent refreshes both name and picture from it. Dot count, width and label
 * all follow the enum's list of cases.
 */
#include "app/screens/monitoring/StepIndicator.h"

#include "app/ui_kit/Accessibility.h"
#include "shared/Color.h"

#include <QPainter>

namespace stelvane {

namespace {

constexpr int dotSize = 7;
constexpr int dotSpacing = 6;
constexpr qreal otherDotOpacity = 0.3;
constexpr int stepCount = static_cast<int>(allCases<OnboardingStep>().size());

} // namespace

QString stepIndicatorLabel(OnboardingStep current)
{
    // Raw values count from 0, so the third step, raw value 2, reads as "Step 3".
    return QStringLiteral("Step %1 of %2").arg(rawValue(current) + 1).arg(stepCount);
}

StepIndicator::StepIndicator(OnboardingStep current, QWidget* parent)
    : QWidget(parent)
    , m_current(current)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Accessibility::describe(
        *this, {.name = stepIndicatorLabel(m_current), .value = {}, .hint = {}}, QAccessible::StaticText);
}

void StepIndicator::setCurrent(OnboardingStep current)
{
    // Setting the same step again causes no repaint and no new description.
    if (m_current == current) {
        return;
    }
    m_current = current;
    Accessibility::describe(
        *this, {.name = stepIndicatorLabel(m_current), .value = {}, .hint = {}}, QAccessible::StaticText);
    update();
}

QSize StepIndicator::sizeHint() const
{
    // Gaps lie only between dots: five steps give 5 * 7 + 4 * 6 = 59 wide.
    return QSize(stepCount * dotSize + (stepCount - 1) * dotSpacing, dotSize);
}

void StepIndicator::paint(QPainter* painter, const QRect& rect) const
{
    // Resolved at each paint, so a changed palette takes effect with the next one.
    const QColor accent = Color::accentTeal.resolved(palette());
    const QColor other = Color::withOpacity(Color::secondaryLabel.resolved(palette()), otherDotOpacity);
    const qreal top = rect.top() + (rect.height() - dotSize) / 2.0;
    // The painter may be a caller's own, so its pen, brush and hints are put back afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const OnboardingStep step : allCases<OnboardingStep>()) {
        const auto index = static_cast<int>(rawValue(step));
        painter->setBrush(step == m_current ? accent : other);
        // Dots start 13 apart from the left edge, the third at 26.
        painter->drawEllipse(QRectF(rect.left() + index * (dotSize + dotSpacing), top, dotSize, dotSize));
    }
    painter->restore();
}

void StepIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
