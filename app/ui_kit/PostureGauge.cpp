/*
 * Turns a tilt, a threshold and a range into a drawn gauge and a spoken text. The free functions
 * compute the look, the texts and the margins from plain values, and the widget adds only the
 * stored input and the animation holding the knob's position. setInput stores the new input, sends
 * the animation to its new target and asks for a repaint; paint then works out the look afresh but
 * takes the knob's place from the animation. Measuring and drawing both rest on
 * postureGaugeMargins, so a change there moves the two together.
 */
#include "app/ui_kit/PostureGauge.h"

#include "app/foundation/Rounding.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal valueSpacing = 8;
constexpr qreal trackOpacity = 0.1;
constexpr qreal zoneOpacity = 0.22;
constexpr qreal centreMarkOpacity = 0.25;
constexpr qreal knobRimOpacity = 0.12;
constexpr qreal knobRimWidth = 0.5;
constexpr auto knobEasing = std::chrono::milliseconds(200);
constexpr qreal naturalWidth = 200;

QFont valueFont()
{
    return TypeRamp::font(TextStyle::callout, FontWeight::semibold);
}

qreal knobSizeFor(qreal trackHeight)
{
    // A negative height counts as 0, so the knob is at least 2 across; a track of 10 gives 12.
    return std::max<qreal>(trackHeight, 0) + 2;
}

qreal positiveOrZero(qreal value)
{
    // NaN fails the comparison and becomes 0, where std::max(value, 0) would hand it back.
    return value > 0 ? value : 0;
}

} // namespace

QString signedDegreesText(double degrees)
{
    // The test is whether a rounded value exists, not whether it differs from zero, so 0 is
    // written "+0°" and not as the dash.
    return roundedInteger<qint64>(degrees) ? QString::asprintf("%+.0f\u00B0", degrees) : QStringLiteral("\u2014");
}

PostureGaugeLook postureGaugeLook(const PostureGaugeInput& input)
{
    PostureGaugeLook look;
    look.knobSize = knobSizeFor(positiveOrZero(input.trackHeight));
    look.knobColor = input.isPoor ? Color::cautionOrange : Color::accentTeal;
    const double range = input.rangeDegrees;
    // NaN fails this test too, and the look then keeps its defaults: no zone, knob at 0.5.
    if (range > 0) {
        const double zone = input.thresholdDegrees / range;
        // Zone and track are both doubled about the centre, so half-width over half-width is the
        // share covered: 15 of 45 gives a third. A negative or NaN ratio gives 0, and a threshold
        // beyond the range fills the track.
        look.zoneFraction = zone > 0 ? std::min(zone, 1.0) : 0.0;
        if (!std::isnan(input.angleDegrees)) {
            // With a range of 45, an angle of 15 gives (15 + 45) / 90, about 0.67, and 60 is
            // pinned to 1. NaN has to be kept out beforehand because std::clamp would pass it
            // through.
            const double position = (std::clamp(input.angleDegrees, -range, range) + range) / (2 * range);
            // An infinite range leaves inf / inf: every real angle is then at the centre.
            look.knobPosition = std::isfinite(position) ? position : 0.5;
        }
    }
    // The text takes the angle before clamping: at 60 in a range of 45 the knob stops at the end
    // while the text reads "+60°".
    look.valueText = signedDegreesText(input.angleDegrees);
    return look;
}

AccessibleText postureGaugeAccessibleText(double angleDegrees, bool isPoor)
{
    const QString posture = isPoor ? QStringLiteral("looking down") : QStringLiteral("upright");
    const std::optional<qint64> degrees = roundedInteger<qint64>(angleDegrees);
    return {.name = QStringLiteral("Head tilt"),
        .value = degrees ? QStringLiteral("%1 degrees, %2").arg(*degrees).arg(posture) : posture};
}

QMarginsF postureGaugeMargins(qreal trackHeight)
{
    // A track of 10 has a knob of 12, hence 6 at either side; the fixed 1 above and below takes up
    // the knob's extra 2 in height.
    const qreal half = knobSizeFor(positiveOrZero(trackHeight)) / 2;
    return QMarginsF(half, 1, half, 1);
}

PostureGauge::PostureGauge(const KitEnvironment& kit, const PostureGaugeInput& input, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_input(input)
    , m_knob(new KitAnimation(&kit.reduceMotion(), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // The knob starts at its target, so a new gauge does not ease in from elsewhere.
    m_knob->jumpTo(postureGaugeLook(m_input).knobPosition);
    connect(m_knob, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    Accessibility::describe(
        *this, postureGaugeAccessibleText(m_input.angleDegrees, m_input.isPoor), QAccessible::Indicator);
}

PostureGauge::~PostureGauge() = default;

void PostureGauge::setInput(const PostureGaugeInput& input)
{
    // NaN never equals itself: compare through the look and the spoken text instead.
    const PostureGaugeInput old = m_input;
    m_input = input;
    // Of the input's fields, only these two enter the size hints. m_input is already replaced here
    // because the hints read it.
    if (old.trackHeight != input.trackHeight || old.showsValue != input.showsValue) {
        updateGeometry();
    }
    m_knob->animateTo(postureGaugeLook(input).knobPosition, knobEasing, easeOutCurve());
    Accessibility::describe(
        *this, postureGaugeAccessibleText(input.angleDegrees, input.isPoor), QAccessible::Indicator);
    // A new zone, colour or text can leave the knob where it was, so the repaint can't be left to
    // the animation's signal.
    update();
}

qreal PostureGauge::shownKnobPosition() const
{
    return m_knob->value();
}

void PostureGauge::finishTransition()
{
    m_knob->jumpToEnd();
}

QRectF PostureGauge::trackRect(const QRect& rect) const
{
    const QMarginsF margins = postureGaugeMargins(m_input.trackHeight);
    // With a height of 10, a rect of 212 by 12 at the origin gives a track at (6, 1) of 200 by 10.
    // Too narrow a rect gives width 0, not a negative one.
    return QRectF(rect.left() + margins.left(), rect.top() + margins.top(),
        std::max<qreal>(rect.width() - margins.left() - margins.right(), 0), positiveOrZero(m_input.trackHeight));
}

QSize PostureGauge::sizeHint() const
{
    const QMarginsF margins = postureGaugeMargins(m_input.trackHeight);
    qreal height = margins.top() + positiveOrZero(m_input.trackHeight) + margins.bottom();
    if (m_input.showsValue) {
        height += valueSpacing + QFontMetricsF(valueFont()).height();
    }
    return coveringSize(QSizeF(naturalWidth + margins.left() + margins.right(), height));
}

QSize PostureGauge::minimumSizeHint() const
{
    // The least width is one knob: the track may shrink to nothing and the knob still fits.
    return QSize(coveringPixels(postureGaugeMargins(m_input.trackHeight).left() * 2), sizeHint().height());
}

void PostureGauge::paint(QPainter* painter, const QRect& rect) const
{
    const PostureGaugeLook look = postureGaugeLook(m_input);
    const QPalette& colours = palette();
    const QColor primary = Color::primaryLabel.resolved(colours);
    const QRectF track = trackRect(rect);
    const qreal width = track.width();
    const qreal height = track.height();
    const qreal radius = height / 2;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Color::withOpacity(primary, trackOpacity));
    painter->drawRoundedRect(track, radius, radius);
    if (look.zoneFraction > 0) {
        const qreal zoneWidth = look.zoneFraction * width;
        const QRectF zone(track.left() + (0.5 - look.zoneFraction / 2) * width, track.top(), zoneWidth, height);
        // A zone narrower than the track is high gets half its own width as radius, which keeps
        // its corners circular: 4 wide gives 2.
        const qreal zoneRadius = std::min(radius, zoneWidth / 2);
        painter->setBrush(Color::withOpacity(Color::accentTeal.resolved(colours), zoneOpacity));
        painter->drawRoundedRect(zone, zoneRadius, zoneRadius);
    }
    painter->fillRect(
        QRectF(track.left() + width / 2, track.top(), 1, height), Color::withOpacity(primary, centreMarkOpacity));

    const qreal knob = look.knobSize;
    const QRectF knobRect(
        track.left() + shownKnobPosition() * width - knob / 2, track.center().y() - knob / 2, knob, knob);
    painter->setBrush(look.knobColor.resolved(colours));
    painter->drawEllipse(knobRect);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Color::withOpacity(primary, knobRimOpacity), knobRimWidth));
    // A pen straddles its outline, so pulling the ellipse in by half the pen width keeps the rim
    // within the knob's disc.
    const qreal inset = knobRimWidth / 2;
    painter->drawEllipse(knobRect.adjusted(inset, inset, -inset, -inset));

    if (m_input.showsValue) {
        const QFontMetricsF metrics(valueFont());
        // The 1 is the bottom margin, so the text line fills just the room sizeHint added for it.
        const QRectF line(track.left(), track.bottom() + 1 + valueSpacing, width, metrics.height());
        painter->setFont(valueFont());
        painter->setPen(Color::secondaryLabel.resolved(colours));
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(look.valueText, Qt::ElideRight, line.width()));
    }
    painter->restore();
}

void PostureGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
