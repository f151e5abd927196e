/*
 * Draws a row of weekday symbols and arranges a month's cells in seven columns under keyboard
 * control. The header measures and paints itself from its content alone. The grid owns its cell
 * widgets and passes key presses and focus changes out through optional callbacks, while setCells
 * and setFocused carry changes back in.
 */
#include "app/ui_kit/CalendarMonthGrid.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace stelvane {

namespace {

constexpr int columns = 7;
constexpr int minimumColumnWidth = 10;

QFont symbolFont()
{
    return TypeRamp::font(TextStyle::caption2, FontWeight::semibold);
}

} // namespace

QRectF calendarColumnRect(int index, int count, qreal width, qreal spacing, qreal height)
{
    if (count <= 0) {
        return {};
    }
    // The gaps come off first and the rest is shared: 7 columns in a width of 216 with spacing 1
    // are (216 - 6) / 7 = 30 wide, and column 2 starts at 2 * 31 = 62. A row too narrow for its
    // gaps gets columns of width 0, not negative ones.
    const qreal column = std::max(0.0, (width - spacing * (count - 1)) / count);
    return QRectF(index * (column + spacing), 0, column, height);
}

CalendarWeekdayHeader::CalendarWeekdayHeader(CalendarWeekdayHeaderContent content, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Left out of the accessibility tree: the cells speak their own dates.
    Accessibility::setHidden(*this);
}

void CalendarWeekdayHeader::setContent(CalendarWeekdayHeaderContent content)
{
    if (content == m_content) {
        return;
    }
    m_content = std::move(content);
    // The size hint depends on the symbols, spacing and inset, so the parent layout has to ask for
    // it again.
    updateGeometry();
    update();
}

QSize CalendarWeekdayHeader::sizeHint() const
{
    const QFontMetricsF metrics(symbolFont());
    qreal widest = 0;
    for (const QString& symbol : m_content.symbols) {
        widest = std::max(widest, metrics.horizontalAdvance(symbol));
    }
    const auto count = static_cast<qreal>(m_content.symbols.size());
    // Each column gets room for the widest symbol, because paint makes them all equally wide.
    // Seven symbols up to 20 wide with inset 4 and spacing 2 need 7 * 28 + 6 * 2 = 208. Without
    // symbols, the bound of 0 keeps the gap term from going negative.
    return coveringSize(
        QSizeF(count * (widest + 2 * m_content.horizontalInset) + std::max(0.0, count - 1) * m_content.spacing,
            metrics.height()));
}

void CalendarWeekdayHeader::paint(QPainter* painter, const QRect& rect) const
{
    const auto count = static_cast<int>(m_content.symbols.size());
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(symbolFont());
    painter->setPen(Color::secondaryLabel.resolved(palette()));
    const qreal inset = m_content.horizontalInset;
    for (int i = 0; i < count; ++i) {
        const QRectF column = calendarColumnRect(i, count, rect.width(), m_content.spacing, rect.height())
                                  .translated(rect.topLeft())
                                  .adjusted(inset, 0, -inset, 0);
        painter->drawText(column, static_cast<int>(m_content.alignment) | Qt::TextSingleLine, m_content.symbols.at(i));
    }
    painter->restore();
}

void CalendarWeekdayHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

CalendarMonthGrid::CalendarMonthGrid(qreal spacing, QString accessibilityLabel, QString accessibilityHint,
    CalendarMonthGridActions actions, QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
    , m_actions(std::move(actions))
{
    const int gap = coveringPixels(spacing);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(gap);
    for (int column = 0; column < columns; ++column) {
        m_grid->setColumnStretch(column, 1);
        m_grid->setColumnMinimumWidth(column, minimumColumnWidth);
    }
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibilityLabel);
    setAccessibleDescription(accessibilityHint);
}

void CalendarMonthGrid::setCells(std::vector<QWidget*> cells)
{
    // The old cells are destroyed immediately, so pointers taken from cells() earlier become
    // invalid here. The new list must not contain any of them, and a cell must not trigger this
    // from its own event handler.
    for (QWidget* old : m_cells) {
        m_grid->removeWidget(old);
        delete old;
    }
    m_cells = std::move(cells);
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const auto index = static_cast<int>(i);
        m_cells[i]->setParent(this);
        // Fills row by row: index 9 lands in row 1, column 2.
        m_grid->addWidget(m_cells[i], index / columns, index % columns);
    }
}

void CalendarMonthGrid::setFocused(bool focused)
{
    // Gaining or losing focus here can call onFocusChange before this returns, so the caller must
    // expect that report in answer to its own request.
    if (focused) {
        setFocus(Qt::OtherFocusReason);
    } else if (hasFocus()) {
        clearFocus();
    }
}

void CalendarMonthGrid::keyPressEvent(QKeyEvent* event)
{
    // An arrow key is accepted even when no callback is set, so it does not travel on to the
    // parent.
    const auto move = [&](GridMove direction) {
        if (m_actions.onMove) {
            m_actions.onMove(direction);
        }
        event->accept();
    };
    switch (event->key()) {
    case Qt::Key_Left:
        return move(GridMove::left);
    case Qt::Key_Right:
        return move(GridMove::right);
    case Qt::Key_Up:
        return move(GridMove::up);
    case Qt::Key_Down:
        return move(GridMove::down);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a callback, or when it answers ignored, the key drops out of the switch to the
        // base class.
        if (m_actions.onActivate && m_actions.onActivate() == KeyPressResult::handled) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event); // ignores it, so it reaches the parent
}

void CalendarMonthGrid::focusInEvent(QFocusEvent* event)
{
    // The callback runs before the base handler, so it must not delete the grid.
    if (m_actions.onFocusChange) {
        m_actions.onFocusChange(true);
    }
    QWidget::focusInEvent(event);
}

void CalendarMonthGrid::focusOutEvent(QFocusEvent* event)
{
    if (m_actions.onFocusChange) {
        m_actions.onFocusChange(false);
    }
    QWidget::focusOutEvent(event);
}

} // namespace stelvane
