#pragma once

#include "app/ui_kit/Accessibility.h"
#include "shared/Color.h"

#include <QMarginsF>
#include <QWidget>

namespace stelvane {

class KitAnimation;
class KitEnvironment;

struct PostureGaugeInput {
    double angleDegrees = 0; // relative to the calibrated position; positive looks down
    double thresholdDegrees = 0; // half-width of the upright zone
    double rangeDegrees = 45; // the tilt at either end of the track
    bool isPoor = false;
    qreal trackHeight = 10;
    bool showsValue = false;

    friend bool operator==(const PostureGaugeInput&, const PostureGaugeInput&) = default;
};

// What the gauge shows for its input. No value here is ever NaN.
struct PostureGaugeLook {
    qreal zoneFraction = 0; // of the track the upright zone covers, centred; 0 draws none
    qreal knobPosition = 0.5; // the knob's centre, 0 at the left end of the track, 1 at the right
    qreal knobSize = 0; // the track height plus 2
    DynamicColor knobColor = Color::accentTeal; // amber while poor, else the accent
    QString valueText; // "+12°"; an em dash for an angle that is not a number

    friend bool operator==(const PostureGaugeLook&, const PostureGaugeLook&) = default;
};

// "+12°": an angle in whole degrees with its sign always written, in ASCII digits; an em dash
// for an angle that is not finite or too large to count.
QString signedDegreesText(double degrees);

// A range of 0 or less (or not a number) leaves no zone and puts the knob at the centre, as
// does an angle that is not a number.
PostureGaugeLook postureGaugeLook(const PostureGaugeInput& input);

// "Head tilt", and "12 degrees, upright" (the angle rounded half away from zero; the posture
// word alone when the angle is not a number).
AccessibleText postureGaugeAccessibleText(double angleDegrees, bool isPoor);

// Room the gauge keeps around its track for the knob: half a knob at either end (a pinned
// knob overhangs the track by half) and 1 above and below.
QMarginsF postureGaugeMargins(qreal trackHeight);

// A horizontal head-tilt gauge: a capsule track centred on the upright position, the accent
// zone of ± the threshold, a centre mark, and the knob at the current tilt (amber while poor),
// with the signed angle beneath when asked. The knob eases over 0.2 s, at once under reduce
// motion. It takes all the width it is given.
class PostureGauge : public QWidget {
    Q_OBJECT
public:
    PostureGauge(const KitEnvironment& kit, const PostureGaugeInput& input, QWidget* parent = nullptr);
    ~PostureGauge() override;

    const PostureGaugeInput& input() const { return m_input; }
    void setInput(const PostureGaugeInput& input);

    // The knob position drawn right now, part way through an easing.
    qreal shownKnobPosition() const;
    void finishTransition();

    // Where the track lies in a gauge drawn into `rect`.
    QRectF trackRect(const QRect& rect) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    PostureGaugeInput m_input;
    KitAnimation* m_knob = nullptr;
};

} // namespace stelvane
