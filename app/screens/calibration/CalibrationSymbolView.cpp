/*
 * Paints one large symbol and layers three effects on it, each reduced to a number that `paint`
 * reads afresh: the progress of a replacement, the phase of a pulse and the progress of a bounce.
 * The animations hold those values and ask for a repaint when they change. Whatever starts an
 * effect first asks `reducesMotion`, and the pulse is decided again on show, on hide and when the
 * reduce motion setting changes. At rest the replacement and the bounce both stand at 1.
 */
#include "app/screens/calibration/CalibrationSymbolView.h"

#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/ReduceMotion.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace stelvane {

namespace {

constexpr auto replaceTime = std::chrono::milliseconds(300);
constexpr auto pulseTime = std::chrono::milliseconds(1600);
constexpr auto bounceTime = std::chrono::milliseconds(500);
constexpr qreal pulseDimming = 0.6;
constexpr qreal bounceHeight = 0.2;
constexpr qreal replacedScale = 0.5;

// Full strength at the ends of a pulse, dimmed by `pulseDimming` halfway.
qreal pulseOpacity(qreal phase)
{
    // The cosine keeps the dimming smooth where the loop repeats: phases 0 and 1 both give 1,
    // phase 0.25 gives 0.7 and phase 0.5 gives 0.4.
    return 1 - pulseDimming * (1 - std::cos(2 * std::numbers::pi * phase)) / 2;
}

// The bounce's scale at `progress`: up by a fifth, a smaller dip under the size, and rest.
qreal bounceScale(qreal progress)
{
    if (progress <= 0 || progress >= 1) {
        return 1;
    }
    // The factor (1 - progress) damps the sine, so the dip is smaller than the rise: 1.15 at
    // progress 0.25, 0.95 at 0.75. Even the peak keeps the 56 wide symbol at about 65, inside the
    // 72 wide view.
    return 1 + bounceHeight * std::sin(2 * std::numbers::pi * progress) * (1 - progress);
}

} // namespace

CalibrationSymbolView::CalibrationSymbolView(
    const KitEnvironment& kit, QString symbol, DynamicColor color, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_symbol(std::move(symbol))
    , m_color(color)
    , m_replace(new KitAnimation(&kit.reduceMotion(), this))
    , m_pulse(new QVariantAnimation(this))
    , m_bounce(new KitAnimation(&kit.reduceMotion(), this))
{
    setFixedSize(viewSize, viewSize);
    m_replace->jumpTo(1);
    m_bounce->jumpTo(1);
    connect(m_replace, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_bounce, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The phase of one pulse, repeated; the dimming follows a cosine of it.
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(static_cast<int>(pulseTime.count()));
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&kit.reduceMotion(), &ReduceMotion::changed, this, &CalibrationSymbolView::followPulse);
}

CalibrationSymbolView::~CalibrationSymbolView() = default;

bool CalibrationSymbolView::reducesMotion() const
{
    return m_kit.reduceMotion().isOn() || !isVisible();
}

void CalibrationSymbolView::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol) {
        return;
    }
    // Just one previous symbol is kept: a change during a running replacement drops the one fading
    // out and starts again from the one that was growing in.
    m_previous = m_symbol;
    m_symbol = symbol;
    if (reducesMotion()) {
        m_replace->jumpTo(1);
    } else {
        m_replace->jumpTo(0);
        m_replace->animateTo(1, replaceTime, easeInOutCurve());
    }
    update();
}

void CalibrationSymbolView::setPulsing(bool pulsing)
{
    if (m_pulsing != pulsing) {
        m_pulsing = pulsing;
        followPulse();
    }
}

void CalibrationSymbolView::followPulse()
{
    // Wish and state are compared before acting, so a repeated call doesn't restart a running
    // pulse from phase 0.
    const bool runs = m_pulsing && !reducesMotion();
    if (runs && m_pulse->state() != QAbstractAnimation::Running) {
        m_pulse->start();
    } else if (!runs && m_pulse->state() != QAbstractAnimation::Stopped) {
        m_pulse->stop();
        // Stopping emits no value change, so the repaint at full strength has to be asked for
        // here.
        update();
    }
}

void CalibrationSymbolView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followPulse();
}

void CalibrationSymbolView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    followPulse();
}

void CalibrationSymbolView::bounce()
{
    if (reducesMotion()) {
        return;
    }
    m_bounce->jumpTo(0);
    m_bounce->animateTo(1, bounceTime, QEasingCurve(QEasingCurve::Linear));
}

bool CalibrationSymbolView::isAnimating() const
{
    return m_replace->isRunning() || m_pulse->state() == QAbstractAnimation::Running || m_bounce->isRunning();
}

void CalibrationSymbolView::finishEffects()
{
    m_replace->jumpTo(1);
    m_bounce->jumpTo(1);
    // `m_pulsing` stays as it was, so a pulse still wanted starts again at the next `followPulse`,
    // for example when the view is next shown.
    m_pulse->stop();
    update();
}

void CalibrationSymbolView::paint(QPainter* painter, const QRect& rect) const
{
    const QColor color = m_color.resolved(palette());
    // QRectF keeps the true middle, 36 for a 72 wide rect, where QRect's integer centre would give
    // 35.
    const QPointF centre = QRectF(rect).center();
    const auto draw = [&](const QString& symbol, qreal scale, qreal opacity) {
        if (opacity <= 0) {
            return;
        }
        const qreal size = symbolSize * scale;
        painter->setOpacity(opacity);
        m_kit.symbols().paint(
            *painter, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), symbol, color);
    };
    painter->save();
    const qreal replaced = m_replace->value();
    const qreal pulse
        = m_pulse->state() == QAbstractAnimation::Running ? pulseOpacity(m_pulse->currentValue().toReal()) : 1;
    const qreal bounce = bounceScale(m_bounce->value());
    // Old and new cross over: at 0.5, with no bounce, both are drawn at scale 0.75, 42 wide, and
    // at half the pulse's opacity. At 0 the new symbol has no opacity and is skipped; at 1 the old
    // one is.
    if (replaced < 1 && !m_previous.isEmpty()) {
        draw(m_previous, 1 - (1 - replacedScale) * replaced, (1 - replaced) * pulse);
    }
    draw(m_symbol, bounce * (replacedScale + (1 - replacedScale) * replaced), replaced * pulse);
    painter->restore();
}

void CalibrationSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(&painter, rect());
}

} // namespace stelvane
