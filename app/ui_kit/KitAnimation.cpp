/*
 * Drives one number towards a target and reports its changes, either through a Qt animation or by
 * a jump. Both ways end in one setter, so listeners need no case for reduced motion. A separate
 * helper lands the animations below an object.
 */
#include "app/ui_kit/KitAnimation.h"

#include "shared/ReduceMotion.h"

#include <QPointF>
#include <QVariantAnimation>

namespace stelvane {

KitAnimation::KitAnimation(const ReduceMotion* reduceMotion, QObject* parent)
    : QObject(parent)
    , m_reduceMotion(reduceMotion)
    , m_animation(new QVariantAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setValue(value.toReal()); });
    if (reduceMotion) {
        connect(reduceMotion, &ReduceMotion::changed, this, [this](bool on) {
            if (on) {
                jumpToEnd();
            }
        });
    }
}

KitAnimation::~KitAnimation() = default;

void KitAnimation::animateTo(qreal to, std::chrono::milliseconds duration, const QEasingCurve& easing)
{
    // Stopped first, so the new run starts from the value shown now: redirected at 0.3 on the way
    // to 1, it goes on from 0.3.
    m_animation->stop();
    m_target = to;
    // If the switch object has been destroyed, its pointer is null and motion runs in full.
    if ((m_reduceMotion && m_reduceMotion->isOn()) || duration.count() <= 0 || m_value == to) {
        setValue(to);
        return;
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(to);
    m_animation->setDuration(static_cast<int>(duration.count()));
    m_animation->setEasingCurve(easing);
    m_animation->start();
}

void KitAnimation::jumpTo(qreal to)
{
    m_animation->stop();
    m_target = to;
    setValue(to);
}

void KitAnimation::jumpToEnd()
{
    jumpTo(m_target);
}

bool KitAnimation::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void KitAnimation::setValue(qreal value)
{
    if (m_value != value) {
        m_value = value;
        Q_EMIT valueChanged(value);
    }
}

void finishAnimations(QObject& root)
{
    for (KitAnimation* animation : root.findChildren<KitAnimation*>()) {
        animation->jumpToEnd();
    }
    // A landed kit animation has stopped its own; what still runs belongs to someone else.
    for (QAbstractAnimation* animation : root.findChildren<QAbstractAnimation*>()) {
        // A grouped animation takes its time from its group, so it is not moved on its own.
        if (animation->group() || animation->state() != QAbstractAnimation::Running) {
            continue;
        }
        if (animation->totalDuration() < 0) {
            animation->stop();
        } else {
            const bool forward = animation->direction() == QAbstractAnimation::Forward;
            // A backward run ends at 0. The total counts loops: three of 200 ms land at 600.
            // Reaching the end also stops the animation.
            animation->setCurrentTime(forward ? animation->totalDuration() : 0);
        }
    }
}

namespace {

QEasingCurve cubicBezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve easeInOutCurve()
{
    return cubicBezier(QPointF(0.42, 0), QPointF(0.58, 1));
}

QEasingCurve easeOutCurve()
{
    // The first handle lies on the start, so the curve sets off at 1 / 0.58, about 1.7 times the
    // even pace, and eases only into its end.
    return cubicBezier(QPointF(0, 0), QPointF(0.58, 1));
}

} // namespace stelvane
