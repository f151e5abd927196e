/*
 * Draws a bare symbol as a button and leaves clicks and the pressed state to QAbstractButton.
 * Painting reads the enabled, pressed and focused states each time and stores nothing.
 */
#include "app/screens/history/CalendarPageButton.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitText.h"
#include "shared/Color.h"

#include <QPainter>

namespace stelvane {

namespace {

constexpr qreal symbolSize = 12;
constexpr int buttonSize = 22;

} // namespace

CalendarPageButton::CalendarPageButton(
    const KitEnvironment& kit, QString symbol, const QString& label, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , m_kit(kit)
    , m_symbol(std::move(symbol))
{
    setToolTip(plainToolTip(help.isEmpty() ? label : help));
    // Reached with Tab, while a mouse click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    Accessibility::describe(*this, {.name = label, .value = {}, .hint = {}}, QAccessible::Button);
}

QSize CalendarPageButton::sizeHint() const
{
    return QSize(buttonSize, buttonSize);
}

void CalendarPageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const DynamicColor ink = isEnabled() ? Color::primaryLabel : Color::tertiaryLabel;
    const QColor color = Color::withOpacity(ink.resolved(palette()), isDown() ? 0.6 : 1.0);
    // Dividing as qreal keeps the symbol centred at odd sizes: it starts at 5 in a 22 wide button
    // and at 5.5 in one 23 wide.
    const QRectF symbol((width() - symbolSize) / 2, (height() - symbolSize) / 2, symbolSize, symbolSize);
    m_kit.symbols().paint(painter, symbol, m_symbol, color);
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Inset by 1 so that the 2 wide pen stays inside the widget's edge and isn't clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

} // namespace stelvane
