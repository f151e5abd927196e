/*
 * Draws and animates a push button whose look depends on whether it is prominent, pressed, hovered
 * and enabled. Free functions turn that state into a ButtonLook, the look into colours and the
 * content into a layout; the widget holds the state and joins the results in paint. A press or
 * hover change goes through startTransition, which sets m_from and m_to and runs m_transition from
 * 0 to 1 while the blend of both looks is repainted. Changes of prominence or of the enabled state
 * go through finishTransition instead and show at once. The size hints and paint share
 * primaryButtonLayout, so both rest on the same measurements.
 */
#include "app/ui_kit/PrimaryButton.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/PointerHover.h"
#include "shared/TypeRamp.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace stelvane {

namespace {

constexpr qreal horizontalPadding = 14;
constexpr qreal verticalPadding = 8;
constexpr qreal spacing = 6;
constexpr qreal cornerRadius = 8;
constexpr qreal hintOpacity = 0.65;
constexpr std::chrono::milliseconds transitionTime{120};

QFont titleFont()
{
    return TypeRamp::font(TextStyle::body, FontWeight::semibold);
}

QFont hintFont()
{
    return TypeRamp::font(TextStyle::caption, FontWeight::semibold);
}

qreal symbolSize()
{
    return TypeRamp::designSize(TextStyle::body);
}

QColor brightened(const QColor& color, qreal amount)
{
    const auto channel = [amount](float value) { return std::clamp(static_cast<qreal>(value) + amount, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(channel(color.redF())), static_cast<float>(channel(color.greenF())),
        static_cast<float>(channel(color.blueF())), color.alphaF());
}

AccessibleText accessibleText(const PrimaryButtonContent& content)
{
    // The symbol is not described, so the title alone has to say what the button does.
    return {.name = content.title, .value = {}, .hint = content.shortcutHint.value_or(QString())};
}

} // namespace

ButtonLook primaryButtonLook(bool prominent, bool pressed, bool hovered, bool enabled)
{
    const bool hovering = hovered && enabled && !pressed;
    ButtonLook look;
    if (prominent) {
        look.fillOpacity = 1.0;
        // A prominent fill is already opaque, so its feedback comes from darkening: the negative
        // values are added to the colour channels. A quiet fill gets its feedback from opacity
        // instead.
        look.brightness = pressed ? -0.08 : hovering ? -0.04 : 0.0;
        look.borderOpacity = 0;
    } else {
        look.fillOpacity = pressed ? 0.28 : hovering ? 0.20 : 0.12;
        look.brightness = 0;
        look.borderOpacity = 0.35;
    }
    look.scale = pressed ? 0.985 : 1.0;
    look.opacity = enabled ? 1.0 : 0.45;
    return look;
}

ButtonLook interpolated(const ButtonLook& from, const ButtonLook& to, qreal progress)
{
    // Linear in each field, because progress arrives already eased: from 0.12 to 0.20 at 0.5 gives
    // 0.16.
    const auto mix = [progress](qreal a, qreal b) { return a + (b - a) * progress; };
    return ButtonLook{
        .fillOpacity = mix(from.fillOpacity, to.fillOpacity),
        .brightness = mix(from.brightness, to.brightness),
        .borderOpacity = mix(from.borderOpacity, to.borderOpacity),
        .scale = mix(from.scale, to.scale),
        .opacity = mix(from.opacity, to.opacity),
    };
}

ButtonColors primaryButtonColors(const ButtonLook& look, bool prominent, const DynamicColor& tint, ColorScheme scheme)
{
    const QColor tintColor = tint.resolved(scheme);
    const QColor foreground = prominent ? Color::onAccent.resolved(scheme) : tintColor;
    // Only the fill takes the brightness; the border and a quiet button's text keep the plain tint
    // while the button is hovered or pressed.
    return ButtonColors{
        .fill = Color::withOpacity(brightened(tintColor, look.brightness), look.fillOpacity),
        .border = Color::withOpacity(tintColor, look.borderOpacity),
        .foreground = foreground,
        .hint = Color::withOpacity(foreground, hintOpacity),
    };
}

PrimaryButtonLayout primaryButtonLayout(const PrimaryButtonContent& content, const QRectF& bounds)
{
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF hintMetrics(hintFont());
    // Rounded up so that the title's box is not a fraction narrower than its text, which would
    // elide a title that fits.
    const qreal titleWidth = std::ceil(titleMetrics.horizontalAdvance(content.title));
    const qreal hintWidth = content.shortcutHint ? std::ceil(hintMetrics.horizontalAdvance(*content.shortcutHint)) : 0;
    // The lead and the trail include their own gap, so a missing symbol or hint leaves no empty
    // space behind.
    const qreal lead = content.symbol ? symbolSize() + spacing : 0;
    const qreal trail = content.shortcutHint ? spacing + hintWidth : 0;
    const qreal rowHeight = std::max({titleMetrics.height(), content.symbol ? symbolSize() : 0.0,
        content.shortcutHint ? hintMetrics.height() : 0.0});

    PrimaryButtonLayout layout;
    const qreal rowWidth = lead + titleWidth + trail;
    // Uses the full title width and nothing from bounds, which is why sizeHint can pass an empty
    // rectangle.
    layout.naturalSize = QSizeF(rowWidth + 2 * horizontalPadding, std::ceil(rowHeight + 2 * verticalPadding));

    // A button narrower than its content gives the room up from the title.
    const qreal available = bounds.width() - 2 * horizontalPadding;
    // With a width of 100 and no symbol or hint, 72 is available: a title of 60 is shown whole,
    // one of 90 is cut to 72. The outer max keeps the width from going negative when the symbol
    // and hint alone fill the button.
    const qreal shownTitle = std::max(0.0, std::min(titleWidth, available - lead - trail));
    const qreal shownRow = lead + shownTitle + trail;
    // Centres the row but starts no further left than the padding: in a width of 100, a row of 60
    // starts at 20 and one of 72 at 14.
    qreal x = bounds.left() + std::max(horizontalPadding, (bounds.width() - shownRow) / 2);
    const qreal centreY = bounds.center().y();
    if (content.symbol) {
        layout.symbol = QRectF(x, centreY - symbolSize() / 2, symbolSize(), symbolSize());
        x += symbolSize() + spacing;
    }
    layout.title = QRectF(x, centreY - titleMetrics.height() / 2, shownTitle, titleMetrics.height());
    x += shownTitle;
    if (content.shortcutHint) {
        layout.hint = QRectF(x + spacing, centreY - hintMetrics.height() / 2, hintWidth, hintMetrics.height());
    }
    return layout;
}

PrimaryButton::PrimaryButton(const KitEnvironment& kit, PrimaryButtonContent content, QWidget* parent)
    : QAbstractButton(parent)
    , m_kit(kit)
    , m_content(std::move(content))
    // The design keeps this easing under reduce motion: no switch is passed.
    , m_transition(new KitAnimation(nullptr, this))
{
    Accessibility::describe(*this, accessibleText(m_content), QAccessible::Button);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Both ends start at the current look with progress 1, so the first paint shows the resting
    // button and not the zero opacity of a default ButtonLook.
    m_from = m_to = targetLook();
    m_transition->jumpTo(1);
    connect(m_transition, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The base class updates its down state before it emits these signals, so targetLook already
    // reads the new isDown value.
    connect(this, &QAbstractButton::pressed, this, &PrimaryButton::startTransition);
    connect(this, &QAbstractButton::released, this, &PrimaryButton::startTransition);
}

PrimaryButton::~PrimaryButton() = default;

void PrimaryButton::setContent(PrimaryButtonContent content)
{
    if (m_content == content) {
        return;
    }
    m_content = std::move(content);
    Accessibility::describe(*this, accessibleText(m_content), QAccessible::Button);
    // New content may need another size, so the parent layout is asked to measure again; a running
    // easing goes on undisturbed.
    contentChanged();
}

void PrimaryButton::setTint(const DynamicColor& tint)
{
    if (m_tint != tint) {
        m_tint = tint;
        // The tint is not part of ButtonLook, so there is nothing to ease and a repaint is enough.
        update();
    }
}

void PrimaryButton::setProminent(bool prominent)
{
    if (m_prominent != prominent) {
        m_prominent = prominent;
        finishTransition();
    }
}

void PrimaryButton::setFillsWidth(bool fillsWidth)
{
    if (m_fillsWidth != fillsWidth) {
        m_fillsWidth = fillsWidth;
        setSizePolicy(fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        contentChanged();
    }
}

ButtonLook PrimaryButton::targetLook() const
{
    return primaryButtonLook(m_prominent, isDown(), m_pointerInside, isEnabled());
}

ButtonLook PrimaryButton::shownLook() const
{
    return interpolated(m_from, m_to, m_transition->value());
}

void PrimaryButton::finishTransition()
{
    m_from = m_to = targetLook();
    m_transition->jumpTo(1);
    update();
}

void PrimaryButton::startTransition()
{
    const ButtonLook target = targetLook();
    // Several events can lead to the same look, such as hover changing while the button is held
    // down. Returning here keeps a running easing from starting over.
    if (target == m_to) {
        return;
    }
    // The look on screen must be read before m_to and the progress change, since it is computed
    // from them. Starting from it avoids a jump when an easing is interrupted: a hover left
    // halfway fades back from the halfway look.
    m_from = shownLook();
    m_to = target;
    m_transition->jumpTo(0);
    m_transition->animateTo(1, transitionTime, QEasingCurve::OutCubic);
}

void PrimaryButton::contentChanged()
{
    updateGeometry();
    update();
}

QSize PrimaryButton::sizeHint() const
{
    return coveringSize(primaryButtonLayout(m_content, QRectF()).naturalSize);
}

QSize PrimaryButton::minimumSizeHint() const
{
    // A stretching button may be squeezed below its content, where the layout shortens the title;
    // a fixed one keeps its full width.
    return m_fillsWidth ? QSize(0, sizeHint().height()) : sizeHint();
}

void PrimaryButton::paint(QPainter* painter, const QRect& rect) const
{
    const ButtonLook look = shownLook();
    const ColorScheme scheme = Color::schemeOf(palette());
    const ButtonColors colors = primaryButtonColors(look, m_prominent, m_tint, scheme);
    const QRectF bounds(rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Multiplied with the painter's own opacity, so a caller that paints the button faded keeps
    // its fade.
    painter->setOpacity(painter->opacity() * look.opacity);
    // Moving the centre to the origin and back makes the button shrink towards its middle rather
    // than its top left corner.
    painter->translate(bounds.center());
    painter->scale(look.scale, look.scale);
    painter->translate(-bounds.center());

    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter->fillPath(shape, colors.fill);
    if (colors.border.alpha() > 0) {
        // Half of a stroke falls on each side of its path, so the inset of 0.5 keeps the line of
        // width 1 inside the bounds; the radius shrinks with it to stay parallel to the fill. The
        // focus ring below does the same with 2 and 1.
        painter->setPen(QPen(colors.border, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    }
    if (hasFocus()) {
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }

    // Laid out in the unscaled bounds: the painter's transform already shrinks the content
    // together with the shape.
    const PrimaryButtonLayout layout = primaryButtonLayout(m_content, bounds);
    // The layout sets symbol and hint exactly when the content has them, so the content's
    // optionals can be dereferenced inside these branches.
    if (layout.symbol) {
        const qreal dpr = painterPixelRatio(*painter);
        painter->drawPixmap(layout.symbol->topLeft(),
            m_kit.symbols().pixmap(*m_content.symbol, layout.symbol->width(), colors.foreground, dpr));
    }
    painter->setFont(titleFont());
    painter->setPen(colors.foreground);
    const QString title = QFontMetricsF(titleFont()).elidedText(m_content.title, Qt::ElideRight, layout.title.width());
    painter->drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (layout.hint) {
        painter->setFont(hintFont());
        painter->setPen(colors.hint);
        painter->drawText(*layout.hint, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, *m_content.shortcutHint);
    }
    painter->restore();
}

void PrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void PrimaryButton::enterEvent(QEnterEvent* event)
{
    setPointerInside(true);
    QAbstractButton::enterEvent(event);
}

void PrimaryButton::leaveEvent(QEvent* event)
{
    setPointerInside(false);
    QAbstractButton::leaveEvent(event);
}

void PrimaryButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a mouse button is held, Qt grabs the mouse and sends no leave event, so the position
    // decides whether the pointer is still inside. The base class then updates the down state and
    // emits pressed or released, which starts the easing when a drag crosses the edge.
    setPointerInside(rect().contains(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void PrimaryButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The disabled look comes and goes at once; hover is wherever the pointer really is.
        m_pointerInside = pointerIsOver(*this);
        // The hover flag is written directly above because setPointerInside would start an easing;
        // this call brings the look up to date in one step.
        finishTransition();
    }
}

void PrimaryButton::setPointerInside(bool inside)
{
    if (m_pointerInside != inside) {
        m_pointerInside = inside;
        startTransition();
    }
}

bool clickDefaultButton(QKeyEvent& event, QAbstractButton& button)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) {
        return false;
    }
    // Runs the same path as a mouse click, signals included. A disabled button ignores click, but
    // the key still counts as handled.
    button.click();
    event.accept();
    return true;
}

} // namespace stelvane
