#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <chrono>

class QVariantAnimation;

namespace stelvane {

class ReduceMotion;

// Runs one animated value for a kit component. While the reduce-motion switch is on, a start
// jumps straight to its end, and switching it on finishes a running animation. Motion the
// design keeps under reduce motion passes no switch. Tests call jumpToEnd instead of waiting.
class KitAnimation : public QObject {
    Q_OBJECT
public:
    // `reduceMotion` is not owned; null means this motion is never reduced.
    explicit KitAnimation(const ReduceMotion* reduceMotion, QObject* parent = nullptr);
    ~KitAnimation() override;

    // Animates from the current value to `to`.
    void animateTo(qreal to, std::chrono::milliseconds duration, const QEasingCurve& easing);
    // Sets the value at once, stopping any animation.
    void jumpTo(qreal to);
    void jumpToEnd();

    qreal value() const { return m_value; }
    // Where the running or last animation ends.
    qreal target() const { return m_target; }
    bool isRunning() const;

Q_SIGNALS:
    void valueChanged(qreal value);

private:
    void setValue(qreal value);

    QPointer<const ReduceMotion> m_reduceMotion;
    QVariantAnimation* m_animation = nullptr;
    qreal m_value = 0;
    qreal m_target = 0;
};

// Lands every animation owned by `root` or its descendants: kit animations at their targets,
// other animations at their ends; one that repeats for ever is stopped, which is its rest.
// For pictures of a final state (the gallery) and tests.
void finishAnimations(QObject& root);

// The design's standard curves: ease-in-out and ease-out as cubic Béziers through (0.42, 0),
// (0.58, 1) and (0, 0), (0.58, 1).
QEasingCurve easeInOutCurve();
QEasingCurve easeOutCurve();

} // namespace stelvane
