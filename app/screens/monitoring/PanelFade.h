#pragma once

#include <QObject>
#include <QPointer>

class QGraphicsOpacityEffect;
class QWidget;

namespace stelvane {

class KitAnimation;
class ReduceMotion;

// Shows and hides one part of the menu-bar panel, at once or with the panel's fade: opacity
// over 0.25 s, ease-in-out, none under reduce motion. A part fading out keeps its room until
// the fade ends. Owned by the part it fades.
class PanelFade final : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 250;

    PanelFade(QWidget& target, const ReduceMotion& reduceMotion);

    // The state asked for last, whatever is still fading.
    bool isShown() const { return m_shown; }
    void setShown(bool shown, bool animated);
    bool isAnimating() const;
    // Ends a running fade at once (tests and the gallery).
    void finish();

private:
    void apply(double opacity);

    QWidget& m_target;
    QPointer<QGraphicsOpacityEffect> m_effect;
    KitAnimation* m_opacity = nullptr;
    bool m_shown = false;
};

} // namespace stelvane
