/*
 * Draws a titled on/off switch whose knob slides between its ends. The checked state lives in
 * QAbstractButton; its toggled signal starts the slide and tells assistive technology. One
 * animated position from 0 for off to 1 for on then feeds both the colours and the layout, so the
 * track changes its tint in step with the knob. Colours and layout are free functions of their
 * arguments, and the size hint reads its size from the same layout that painting uses.
 */
#include "app/ui_kit/ToggleSwitch.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal trackWidth = 32;
constexpr qreal trackHeight = 18;
constexpr qreal knobInset = 2;
constexpr qreal titleSpacing = 12;
constexpr qreal focusRoom = 2;
constexpr qreal disabledOpacity = 0.45;
constexpr std::chrono::milliseconds slideTime{150};

// The knob is white in light and a soft white in dark, as on a lit switch in either scheme.
constexpr DynamicColor knobColor{0xFFFFFF, 0xE6E6E6};

QFont titleFont()
{
    return TypeRamp::font(TextStyle::body);
}

QColor blend(const QColor& from, const QColor& to, qreal t)
{
    // Linear in each channel, alpha included: from 0.2 to 0.6 at a `t` of 0.25 gives 0.3. `t` is
    // expected within 0 to 1, as QColor takes no channel outside that range here.
    const auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

void announceCheckedState(QWidget& widget)
{
    // The state in this event marks which flags changed, not their new values, so `checked` is set
    // when switching off as well.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(&widget, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

ToggleSwitchColors toggleSwitchColors(qreal onFraction, ColorScheme scheme)
{
    // NaN would pass through std::clamp unchanged, so a fraction that is not finite is turned into
    // 0, the off look, beforehand.
    const qreal t = std::clamp(std::isfinite(onFraction) ? onFraction : 0.0, 0.0, 1.0);
    return ToggleSwitchColors{
        .track = blend(Color::quaternaryLabel.resolved(scheme), Color::accentTeal.resolved(scheme), t),
        .knob = knobColor.resolved(scheme),
        .knobBorder = QColor::fromRgbF(0, 0, 0, 0.15f),
        .title = Color::primaryLabel.resolved(scheme),
    };
}

ToggleSwitchLayout toggleSwitchLayout(const QString& title, const QRectF& bounds, qreal onFraction)
{
    const QFontMetricsF metrics(titleFont());
    const qreal titleWidth = std::ceil(metrics.horizontalAdvance(title));
    const qreal rowHeight = std::max(metrics.height(), trackHeight);

    ToggleSwitchLayout layout;
    // Depends on the title alone and not on `bounds`, which lets sizeHint pass an empty rectangle.
    layout.naturalSize = QSizeF(titleWidth + titleSpacing + trackWidth + 2 * focusRoom, rowHeight + 2 * focusRoom);
    const qreal centreY = bounds.center().y();
    // The track keeps to the right end, and in too narrow bounds it starts at the left and runs
    // over the right edge. Bounds from 0 to 200 put it at 166; bounds 30 wide put it at 2 instead
    // of -4.
    const qreal trackLeft = std::max(bounds.left() + focusRoom, bounds.right() - focusRoom - trackWidth);
    layout.track = QRectF(trackLeft, centreY - trackHeight / 2, trackWidth, trackHeight);
    // With the track at 166 the title may take 166 - 12 - 2 = 152. The room is held at 0 once the
    // track has moved up to the left edge.
    const qreal titleRoom = std::max(0.0, trackLeft - titleSpacing - bounds.left() - focusRoom);
    layout.title = QRectF(
        bounds.left() + focusRoom, centreY - metrics.height() / 2, std::min(titleWidth, titleRoom), metrics.height());

    const qreal t = std::clamp(std::isfinite(onFraction) ? onFraction : 0.0, 0.0, 1.0);
    const qreal knobSize = trackHeight - 2 * knobInset;
    // The knob is 18 - 4 = 14 wide, which leaves it 32 - 4 - 14 = 14 to travel. Halfway it stands
    // 2 + 7 = 9 from the track's left edge.
    const qreal travel = trackWidth - 2 * knobInset - knobSize;
    layout.knob
        = QRectF(layout.track.left() + knobInset + travel * t, layout.track.top() + knobInset, knobSize, knobSize);
    return layout;
}

ToggleSwitch::ToggleSwitch(const KitEnvironment& kit, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , m_knob(new KitAnimation(&kit.reduceMotion(), this))
{
    // Described before anything announces a change, which would make Qt's own interface first.
    Accessibility::describe(*this, {.name = title, .value = {}, .hint = {}}, QAccessible::CheckBox);
    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_knob, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Follows toggled rather than clicked, so a change made through setChecked moves the knob too.
    connect(this, &QAbstractButton::toggled, this, &ToggleSwitch::slideToState);
}

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::finishTransition()
{
    m_knob->jumpToEnd();
}

qreal ToggleSwitch::knobPosition() const
{
    return m_knob->value();
}

void ToggleSwitch::slideToState(bool checked)
{
    // A switch not on screen yet has nothing to slide.
    if (isVisible()) {
        m_knob->animateTo(checked ? 1 : 0, slideTime, easeInOutCurve());
    } else {
        m_knob->jumpTo(checked ? 1 : 0);
    }
    // Announced whether the knob slides or jumps, and without waiting for the slide to end.
    announceCheckedState(*this);
}

QSize ToggleSwitch::sizeHint() const
{
    return coveringSize(toggleSwitchLayout(text(), QRectF(), 0).naturalSize);
}

QSize ToggleSwitch::minimumSizeHint() const
{
    // The title gives way before the track does.
    return QSize(coveringPixels(trackWidth + 2 * focusRoom), sizeHint().height());
}

bool ToggleSwitch::hitButton(const QPoint& pos) const
{
    // The whole row answers, the title as well as the track.
    return rect().contains(pos);
}

void ToggleSwitch::paint(QPainter* painter, const QRect& rect) const
{
    const ColorScheme scheme = Color::schemeOf(palette());
    // Read once and used for both, so a frame drawn in mid-slide shows one and the same position
    // in tint and knob.
    const qreal position = knobPosition();
    const ToggleSwitchColors colors = toggleSwitchColors(position, scheme);
    const ToggleSwitchLayout layout = toggleSwitchLayout(text(), QRectF(rect), position);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter->setOpacity(painter->opacity() * disabledOpacity);
    }
    painter->setFont(titleFont());
    painter->setPen(colors.title);
    // The title's rectangle has the advance rounded up, so a title with enough room is not elided
    // over a fraction of a pixel.
    const QString title = QFontMetricsF(titleFont()).elidedText(text(), Qt::ElideRight, layout.title.width());
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    const qreal radius = layout.track.height() / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.track);
    painter->drawRoundedRect(layout.track, radius, radius);
    painter->setPen(QPen(colors.knobBorder, 0.5));
    painter->setBrush(colors.knob);
    painter->drawEllipse(layout.knob);
    if (hasFocus()) {
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The knob's brush is still set at this point and would fill the ring over the whole
        // switch.
        painter->setBrush(Qt::NoBrush);
        // A pen 2 wide on a path 1 outside the track covers the 2 around it, which is just the
        // focusRoom kept free in the layout. The ring is 20 high, so its ends have a radius of 10.
        const QRectF ring = layout.track.adjusted(-1, -1, 1, 1);
        painter->drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
    painter->restore();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
