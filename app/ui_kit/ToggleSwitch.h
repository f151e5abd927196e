#pragma once

#include "shared/Color.h"

#include <QAbstractButton>

namespace stelvane {

class KitAnimation;
class KitEnvironment;

// The colours of a switch whose knob is `onFraction` of the way from off (0) to on (1): the
// track blends from the quaternary label to the accent, the knob stays light in both schemes.
struct ToggleSwitchColors {
    QColor track;
    QColor knob;
    QColor knobBorder;
    QColor title;
};

ToggleSwitchColors toggleSwitchColors(qreal onFraction, ColorScheme scheme);

// Where a switch's parts lie in `bounds`: the title from the leading edge, the track at the
// trailing edge, both centred vertically; the knob `onFraction` of the way along the track.
struct ToggleSwitchLayout {
    QSizeF naturalSize; // the title, 12 of space and the track, 2 of room around for the focus ring
    QRectF title;
    QRectF track;
    QRectF knob;
};

ToggleSwitchLayout toggleSwitchLayout(const QString& title, const QRectF& bounds, qreal onFraction);

// A labelled on/off switch: a checkable button drawn as its title with a rounded track and a
// knob at the trailing edge. Space or a click toggles it; the knob slides over 0.15 s (at once
// under reduce motion), and a change made in code slides it too. Drawn at 0.45 when disabled.
// Assistive technology reads one check box named by the title, with its checked state. Owners
// listen to clicked(bool), which only the user causes, and set the state back from their model.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    ToggleSwitch(const KitEnvironment& kit, const QString& title, QWidget* parent = nullptr);
    ~ToggleSwitch() override;

    // Ends a running slide at once (tests and the gallery).
    void finishTransition();
    // Where the knob is drawn right now, 0 off to 1 on.
    qreal knobPosition() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void slideToState(bool checked);

    KitAnimation* m_knob = nullptr;
};

} // namespace stelvane
