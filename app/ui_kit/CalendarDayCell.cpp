/*
 * Paints a calendar day's shape and eases it from one look to the next. setLook records the two
 * ends and runs a single progress value from 0 to 1; each change of that value asks for a repaint,
 * and paint blends the ends at the current value, so no intermediate look is stored. Inks are
 * resolved against the palette during that blend, not when the look is set.
 */
#include "app/ui_kit/CalendarDayCell.h"

#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace stelvane {

namespace {

QColor resolvedInk(const CalendarCellInk& ink, const QPalette& palette)
{
    return Color::withOpacity(ink.color.resolved(palette), ink.opacity);
}

// Premultiplied, so a clear end fades the other colour's alpha without tinting it black.
QColor blend(const QColor& from, const QColor& to, qreal progress)
{
    const qreal alpha = from.alphaF() + (to.alphaF() - from.alphaF()) * progress;
    // With no alpha there is no colour to recover, and the division below would be by zero.
    if (!(alpha > 0)) {
        return QColor(0, 0, 0, 0);
    }
    // Mixes the channels weighted by alpha, then divides by the mixed alpha. Half way from clear
    // black to opaque red, alpha is 0.5 and red is 0.5 / 0.5 = 1, so the result is pure red at
    // half strength.
    const auto channel = [&](qreal a, qreal b) {
        return std::clamp((a * from.alphaF() + (b * to.alphaF() - a * from.alphaF()) * progress) / alpha, 0.0, 1.0);
    };
    return QColor::fromRgbF(static_cast<float>(channel(from.redF(), to.redF())),
        static_cast<float>(channel(from.greenF(), to.greenF())), static_cast<float>(channel(from.blueF(), to.blueF())),
        static_cast<float>(alpha));
}

} // namespace

ResolvedCellLook blendCellLooks(
    const CalendarCellLook& from, const CalendarCellLook& to, qreal progress, const QPalette& palette)
{
    const qreal t = std::clamp(progress, 0.0, 1.0);
    return ResolvedCellLook{.fill = blend(resolvedInk(from.fill, palette), resolvedInk(to.fill, palette), t),
        .border = blend(resolvedInk(from.border, palette), resolvedInk(to.border, palette), t),
        .borderWidth = from.borderWidth + (to.borderWidth - from.borderWidth) * t};
}

CalendarDayCell::CalendarDayCell(const KitEnvironment& kit, QWidget* parent)
    : QAbstractButton(parent)
    , m_transition(new KitAnimation(&kit.reduceMotion(), this))
{
    // Starts at the finished end, so that a new cell shows m_look and the first setLook starts
    // from it.
    m_transition->jumpTo(1);
    connect(m_transition, &KitAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setFocusPolicy(Qt::NoFocus); // the grid holds the keyboard focus
}

CalendarDayCell::~CalendarDayCell() = default;

void CalendarDayCell::setLook(const CalendarCellLook& look, std::chrono::milliseconds duration)
{
    if (look == m_look) {
        return;
    }
    // A change during a transition starts from what is shown, approximated by the nearer end.
    m_from = m_transition->value() < 0.5 ? m_from : m_look;
    // Replaced only after m_from is chosen, since that choice may need the old value. Interrupted
    // at 0.3, the cell starts again from the earlier look; at 0.7, from the look it was heading
    // for.
    m_look = look;
    m_transition->jumpTo(0);
    m_transition->animateTo(1, duration, easeOutCurve());
    update();
}

ResolvedCellLook CalendarDayCell::shownLook() const
{
    return blendCellLooks(m_from, m_look, m_transition->value(), palette());
}

void CalendarDayCell::finishTransition()
{
    m_transition->jumpToEnd();
}

void CalendarDayCell::setCellOpacity(qreal opacity)
{
    if (opacity != m_opacity) {
        m_opacity = opacity;
        update();
    }
}

void CalendarDayCell::paint(QPainter* painter, const QRect& rect) const
{
    const ResolvedCellLook look = shownLook();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Multiplied into the painter's own opacity, so dimming set by the caller is kept. The face is
    // drawn under this opacity too, so a paintFace that sets its own must multiply as well.
    painter->setOpacity(painter->opacity() * m_opacity);
    const QRectF cell(rect);
    QPainterPath shape;
    shape.addRoundedRect(cell, cornerRadius, cornerRadius);
    painter->fillPath(shape, look.fill);
    if (look.borderWidth > 0 && look.border.alpha() > 0) {
        // Inside the edge: the stroke's centre line lies half its width in.
        const qreal inset = look.borderWidth / 2;
        const QRectF inner = cell.adjusted(inset, inset, -inset, -inset);
        // The radius shrinks with the inset so that the border's outer edge follows the cell's
        // corner: a border 2 wide runs at radius 7 and reaches out to 8.
        const qreal radius = std::max(cornerRadius - inset, 0.0);
        painter->setPen(QPen(look.border, look.borderWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(inner, radius, radius);
    }
    paintFace(*painter, cell);
    painter->restore();
}

void CalendarDayCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

} // namespace stelvane
