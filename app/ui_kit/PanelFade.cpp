/*
 * Drives a widget's visibility from one animated opacity value. A request records the wanted state
 * and starts or jumps the animation, and each value goes through apply, which manages the opacity
 * effect and hides the widget once a fade-out reaches zero.
 */
#include "app/ui_kit/PanelFade.h"

#include "app/ui_kit/KitAnimation.h"
#include "shared/ReduceMotion.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace stelvane {

FadeTiming panelFadeTiming()
{
    return {.duration = std::chrono::milliseconds(250), .easing = easeInOutCurve()};
}

PanelFade::PanelFade(QWidget& target, const ReduceMotion& reduceMotion, FadeTiming timing)
    : QObject(&target)
    , m_target(target)
    , m_reduceMotion(reduceMotion)
    , m_timing(std::move(timing))
    , m_opacity(new KitAnimation(&reduceMotion, this))
    , m_shown(!target.isHidden())
{
    m_opacity->jumpTo(m_shown ? 1 : 0);
    connect(m_opacity, &KitAnimation::valueChanged, this, &PanelFade::apply);
}

void PanelFade::setShown(bool shown, bool animated)
{
    // Visibility is set even without a change of state, in case the widget was shown or hidden
    // directly.
    if (shown == m_shown && !isAnimating()) {
        m_target.setVisible(shown);
        return;
    }
    m_shown = shown;
    // A fade-in needs a visible widget from the start; hiding is left to apply.
    if (shown) {
        m_target.setVisible(true);
    }
    if (animated) {
        m_opacity->animateTo(shown ? 1 : 0, m_timing.duration, m_timing.easing);
    } else {
        m_opacity->jumpTo(shown ? 1 : 0);
    }
    apply(m_opacity->value());
}

void PanelFade::fadeInAgain()
{
    if (!m_shown || m_reduceMotion.isOn()) {
        return;
    }
    m_opacity->jumpTo(0);
    m_opacity->animateTo(1, m_timing.duration, m_timing.easing);
}

bool PanelFade::isAnimating() const
{
    return m_opacity->isRunning();
}

void PanelFade::finish()
{
    m_opacity->jumpToEnd();
    apply(m_opacity->value());
}

void PanelFade::apply(double opacity)
{
    // Removing the effect deletes it, which clears the guarded pointer, so the next fade creates a
    // new one.
    if (opacity >= 1) {
        // A fully shown part draws without an effect, as crisp as the rest.
        m_target.setGraphicsEffect(nullptr);
    } else {
        if (!m_effect) {
            m_effect = new QGraphicsOpacityEffect(&m_target);
            m_target.setGraphicsEffect(m_effect);
        }
        m_effect->setOpacity(opacity);
    }
    // The state check keeps a fade-in, which also starts at zero, from hiding the widget.
    if (!m_shown && opacity <= 0) {
        m_target.setVisible(false);
    }
}

} // namespace stelvane
