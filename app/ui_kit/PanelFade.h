#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <chrono>

class QGraphicsOpacityEffect;
class QWidget;

namespace stelvane {

class KitAnimation;
class ReduceMotion;

// How long a fade runs and on which curve.
struct FadeTiming {
    std::chrono::milliseconds duration{0};
    QEasingCurve easing = {};
};
// The menu-bar panel's: 0.25 s, ease-in-out.
FadeTiming panelFadeTiming();

// Shows and hides one part of a screen, at once or with a fade of its opacity, none under
// reduce motion. A part fading out keeps its room until the fade ends. Owned by the part it
// fades.
class PanelFade final : public QObject {
    Q_OBJECT
public:
    PanelFade(QWidget& target, const ReduceMotion& reduceMotion, FadeTiming timing = panelFadeTiming());

    // The state asked for last, whatever is still fading.
    bool isShown() const { return m_shown; }
    void setShown(bool shown, bool animated);
    // New content in a part that stays shown: it fades in afresh from nothing. Nothing under
    // reduce motion or while the part is not shown.
    void fadeInAgain();
    bool isAnimating() const;
    // Ends a running fade at once (tests and the gallery).
    void finish();

private:
    void apply(double opacity);

    QWidget& m_target;
    const ReduceMotion& m_reduceMotion;
    QPointer<QGraphicsOpacityEffect> m_effect;
    FadeTiming m_timing;
    KitAnimation* m_opacity = nullptr;
    bool m_shown = false;
};

} // namespace stelvane
