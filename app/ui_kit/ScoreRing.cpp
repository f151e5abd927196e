/*
 * Turns an optional score into what a ring shows and speaks, then draws it as an arc with text in
 * the middle. scoreRingLook supplies the text, colours, spoken value and arc fraction, so painting
 * and accessibility agree. A new score changes the number at once while a KitAnimation moves the
 * arc. The animation's steps reach fractionMoved, which requests a repaint when the arc has moved
 * visibly, and paintEvent records the fraction it draws for the next comparison. paint adds the
 * brightness around paintRingAndText, which does the drawing.
 */
#include "app/ui_kit/ScoreRing.h"

#include "app/ui_kit/Brightness.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/RingPainting.h"
#include "shared/ScoreBand.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stelvane {

namespace {

constexpr qreal numberScale = 0.26;
// The lower limits given to fitToWidth when the number or the caption is wider than the ring's
// diameter.
constexpr qreal numberMinimumScale = 0.6;
constexpr qreal captionMinimumScale = 0.8;
constexpr qreal captionTracking = 1.2;
constexpr qreal textSpacing = 1;
constexpr qreal trackOpacity = 0.1;
constexpr qreal gradientStartOpacity = 0.7;
constexpr auto fractionEasing = std::chrono::milliseconds(500);
constexpr qreal compactDiameter = 56;
constexpr qreal compactLineWidth = 6;

} // namespace

// The band colour comes from the score as given, while number and arc are clamped: 130 gives
// "100%" and a fraction of 1, -5 gives "0%" and a fraction of 0. A score of 0 still differs from
// no score, since it has a number in the primary colour.
ScoreRingLook scoreRingLook(std::optional<int> score)
{
    ScoreRingLook look;
    look.color = ScoreRing::color(score);
    if (!score) {
        look.valueText = QStringLiteral("\u2014");
        look.accessibleValue = QStringLiteral("No score yet");
        return look;
    }
    const int shown = std::clamp(*score, 0, 100);
    look.shownValue = shown;
    look.fraction = *score > 0 ? std::min(*score, 100) / 100.0 : 0.0;
    look.valueText = QStringLiteral("%1%").arg(shown);
    look.valueColor = Color::primaryLabel;
    look.accessibleValue = QStringLiteral("%1 percent").arg(shown);
    return look;
}

QString scoreRingCaption(const QString& label)
{
    return label.toUpper();
}

AccessibleText scoreRingAccessibleText(
    std::optional<int> score, const QString& label, const std::optional<QString>& accessibleLabel)
{
    // An accessible label that is set replaces the label even when it is empty; the default name
    // below then applies.
    QString name = accessibleLabel.value_or(label);
    if (name.isEmpty()) {
        name = QStringLiteral("Posture score");
    }
    return {.name = name, .value = scoreRingLook(score).accessibleValue};
}

QString compactScoreRingLabel(const QString& context)
{
    return context.isEmpty() ? QStringLiteral("Posture score") : QStringLiteral("Posture score, %1").arg(context);
}

// A negative diameter counts as 0. A diameter of 120 gives a size of 31.2, the compact 56 gives
// 14.56.
QFont scoreRingNumberFont(qreal diameter)
{
    return TypeRamp::font(std::max<qreal>(diameter, 0) * numberScale, FontWeight::semibold);
}

QFont scoreRingCaptionFont()
{
    QFont font = TypeRamp::font(TextStyle::caption2, FontWeight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, captionTracking);
    return font;
}

DynamicColor ScoreRing::color(std::optional<int> score)
{
    return scoreBandColor(scoreBand(score));
}

// The kit is kept by reference and the animation gets the address of its reduce-motion object, so
// the kit has to outlive the ring. Negative sizes become 0.
ScoreRing::ScoreRing(const KitEnvironment& kit, std::optional<int> score, QString label, qreal diameter,
    qreal lineWidth, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_score(score)
    , m_label(std::move(label))
    , m_diameter(std::max<qreal>(diameter, 0))
    , m_lineWidth(std::max<qreal>(lineWidth, 0))
    , m_fraction(new KitAnimation(&kit.reduceMotion(), this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // The ring starts at its score instead of easing up from 0. Connecting after the jump keeps
    // this first value out of fractionMoved.
    m_fraction->jumpTo(scoreRingLook(m_score).fraction);
    m_paintedFraction = m_fraction->value();
    connect(m_fraction, &KitAnimation::valueChanged, this, &ScoreRing::fractionMoved);
    Accessibility::describe(*this, scoreRingAccessibleText(m_score, m_label), QAccessible::ProgressBar);
}

ScoreRing::~ScoreRing() = default;

ScoreRing* ScoreRing::compact(
    const KitEnvironment& kit, std::optional<int> score, const QString& context, QWidget* parent)
{
    auto* ring = new ScoreRing(kit, score, QString(), compactDiameter, compactLineWidth, parent);
    ring->setCompactContext(context);
    return ring;
}

// The accessible label starts unset, so the first call describes the ring even for an empty
// context. No repaint is needed, because this label is spoken and not drawn.
void ScoreRing::setCompactContext(const QString& context)
{
    const QString label = compactScoreRingLabel(context);
    if (m_accessibleLabel == label) {
        return;
    }
    m_accessibleLabel = label;
    refreshAccessibility();
}

void ScoreRing::setScore(std::optional<int> score)
{
    if (m_score == score) {
        return;
    }
    m_score = score;
    m_fraction->animateTo(scoreRingLook(score).fraction, fractionEasing, easeInOutCurve());
    refreshAccessibility();
    // The animation alone can't be relied on for the repaint: going from no score to 0 leaves the
    // fraction at 0 but changes the text and the colours.
    update();
}

// Measures from the last painted fraction, not from the previous step, so small steps add up until
// they show. At diameter 120 and pixel ratio 1 the circle is about 377 pixels round, which makes
// half a pixel a fraction of about 0.0013.
void ScoreRing::fractionMoved(qreal fraction)
{
    // Most steps of a small change move the arc's end by a fraction of a pixel; drawing each
    // of them is what a live score's easing would spend its time on.
    const qreal halfPixel = 0.5 / (std::numbers::pi * m_diameter * devicePixelRatioF());
    // The step that reaches the target is drawn however small, so the arc comes to rest in the
    // right place. The negated comparison also repaints when the difference is NaN.
    if (fraction == m_fraction->target() || !(std::abs(fraction - m_paintedFraction) < halfPixel)) {
        update();
    }
}

// A ring with an accessible label of its own goes on speaking that one; the new label then changes
// just the caption.
void ScoreRing::setLabel(const QString& label)
{
    if (m_label != label) {
        m_label = label;
        refreshAccessibility();
        update();
    }
}

qreal ScoreRing::shownFraction() const
{
    return m_fraction->value();
}

void ScoreRing::finishTransition()
{
    m_fraction->jumpToEnd();
}

void ScoreRing::refreshAccessibility()
{
    Accessibility::describe(
        *this, scoreRingAccessibleText(m_score, m_label, m_accessibleLabel), QAccessible::ProgressBar);
}

// Half the line width on each side adds up to one whole line width: 120 and 12 give 132, the
// compact 56 and 6 give 62.
QSize ScoreRing::sizeHint() const
{
    const int side = coveringPixels(m_diameter + m_lineWidth);
    return QSize(side, side);
}

void ScoreRing::setBrightness(qreal amount)
{
    if (m_brightness != amount) {
        m_brightness = amount;
        update();
    }
}

void ScoreRing::paint(QPainter* painter, const QRect& rect) const
{
    if (m_brightness == 0 || !std::isfinite(m_brightness)) {
        paintRingAndText(painter, rect);
        return;
    }
    // Brightened as one layer, so the arc, track and text lift alike.
    const qreal ratio = painterPixelRatio(*painter);
    // The layer is sized in device pixels and carries the ratio, so it is drawn in the same
    // logical coordinates as the target. A 132 square at ratio 2 takes 264 by 264 pixels.
    QImage layer(coveringSize(QSizeF(rect.size()) * ratio), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is read below.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter->renderHints());
        layerPainter.translate(-rect.topLeft());
        paintRingAndText(&layerPainter, rect);
    }
    painter->drawImage(rect.topLeft(), brightened(layer, m_brightness));
}

void ScoreRing::paintRingAndText(QPainter* painter, const QRect& rect) const
{
    const ScoreRingLook look = scoreRingLook(m_score);
    const QPalette& colours = palette();
    const QRectF frame = ringCircle(QRectF(rect), m_diameter);
    const QColor band = look.color.resolved(colours);
    // The arc takes the animated fraction rather than the look's, so it may trail the number
    // during an easing.
    paintRing(*painter, frame, m_lineWidth, Color::withOpacity(Color::primaryLabel.resolved(colours), trackOpacity),
        clockwiseGradient(frame.center(), Color::withOpacity(band, gradientStartOpacity), band), shownFraction());

    const QString caption = scoreRingCaption(m_label);
    const FittedText number
        = fitToWidth(look.valueText, scoreRingNumberFont(m_diameter), m_diameter, numberMinimumScale);
    const FittedText fittedCaption = fitToWidth(caption, scoreRingCaptionFont(), m_diameter, captionMinimumScale);
    const qreal numberHeight = QFontMetricsF(number.font).height();
    // Number and caption are centred as one block. An empty caption drops the spacing as well,
    // which leaves the number exactly in the middle.
    const qreal captionHeight = caption.isEmpty() ? 0 : textSpacing + QFontMetricsF(fittedCaption.font).height();
    const qreal top = frame.center().y() - (numberHeight + captionHeight) / 2;

    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(number.font);
    painter->setPen(look.valueColor.resolved(colours));
    const QRectF numberLine(frame.left(), top, frame.width(), numberHeight);
    painter->drawText(numberLine, Qt::AlignCenter | Qt::TextSingleLine, number.text);
    if (!caption.isEmpty()) {
        painter->setFont(fittedCaption.font);
        painter->setPen(Color::secondaryLabel.resolved(colours));
        const QRectF captionLine(
            frame.left(), top + numberHeight + textSpacing, frame.width(), QFontMetricsF(fittedCaption.font).height());
        painter->drawText(captionLine, Qt::AlignCenter | Qt::TextSingleLine, fittedCaption.text);
    }
    painter->restore();
}

void ScoreRing::paintEvent(QPaintEvent*)
{
    // Recorded here and not in paint, so drawing the ring through another painter doesn't disturb
    // the repaint test in fractionMoved.
    m_paintedFraction = shownFraction();
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
