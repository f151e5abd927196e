/*
 * Presents one calendar day as a button. The constructor sets what depends on the grid cell alone:
 * number, height and dimming. setDay then takes each new state and derives the enabled flag, the
 * look and the accessible description from it, while paintFace draws the number from the stored
 * state.
 */
#include "app/screens/history/TrendCalendarDayButton.h"

#include "app/ui_kit/Accessibility.h"
#include "shared/TypeRamp.h"

#include <QPainter>

namespace stelvane {

TrendCalendarDayButton::TrendCalendarDayButton(const KitEnvironment& kit, const CalendarGridDay& cell, QWidget* parent)
    : CalendarDayCell(kit, parent)
    , m_day{.cell = cell}
{
    // Described before setText asks for the accessible interface, which Qt then keeps.
    Accessibility::describe(*this, {}, QAccessible::Button);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(QString::number(cell.dayNumber));
    setCellOpacity(cell.isInVisibleMonth ? 1.0 : 0.35);
}

void TrendCalendarDayButton::setDay(
    const TrendCalendarDay& day, const QString& accessibilityLabel, std::chrono::milliseconds duration)
{
    m_day = day;
    // A disabled button emits no clicked signal, so a day that cannot be chosen is not reported.
    setEnabled(day.selectable);
    setLook(trendCalendarCellLook(day), duration);
    Accessibility::describe(*this, {.name = accessibilityLabel, .value = {}, .hint = {}}, QAccessible::Button);
    Accessibility::setSelected(*this, day.selected);
    // The number's weight can change while the look stays the same, as when a selected day becomes
    // today.
    update();
}

QSize TrendCalendarDayButton::sizeHint() const
{
    return QSize(28, height);
}

QSize TrendCalendarDayButton::minimumSizeHint() const
{
    return QSize(10, height);
}

void TrendCalendarDayButton::paintFace(QPainter& painter, const QRectF& rect) const
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(TypeRamp::font(TextStyle::caption, m_day.today ? FontWeight::bold : FontWeight::medium));
    painter.setPen(trendCalendarTextColor(m_day).resolved(palette()));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace stelvane
