/*
 * Turns one session into a button row that draws itself through a HistorySessionRowPainter. The
 * base class reports a mouse click or the Space key as clicked, which the constructor turns into
 * sessionActivated with the session's id. Hover is a flag whose change asks for a repaint, and
 * paintEvent() hands it to the painter.
 */
#include "app/screens/history/HistorySessionRow.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistorySessionRowPainter.h"
#include "app/ui_kit/Accessibility.h"

#include <QPainter>

namespace stelvane {

namespace {

constexpr int narrowestWidth = 200;
constexpr qreal focusRadius = 6;

} // namespace

HistorySessionRow::HistorySessionRow(
    const KitEnvironment& kit, const HistoryViewModel& history, PostureSession session, QWidget* parent)
    : QAbstractButton(parent)
    , m_session(std::move(session))
    , m_painter(std::make_unique<HistorySessionRowPainter>(kit, history))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Reads m_session, not the `session` parameter, which the initialiser list has already moved
    // from.
    Accessibility::describe(*this,
        {.name = history.sessionAccessibilityLabel(m_session),
            .value = {},
            .hint = HistorySessionRowPainter::accessibilityHint()},
        QAccessible::Button);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT sessionActivated(m_session.id); });
}

// Defined here because the unique_ptr needs the painter's full type to delete it, and the header
// only declares it.
HistorySessionRow::~HistorySessionRow() = default;

QSize HistorySessionRow::sizeHint() const
{
    return {narrowestWidth, HistorySessionRowPainter::height()};
}

QSize HistorySessionRow::minimumSizeHint() const
{
    return sizeHint();
}

void HistorySessionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // isDown() also fills the row while Space holds it pressed without the pointer over it.
    m_painter->paint(painter, QRectF(rect()), palette(), m_hovered || isDown(), m_session);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole outline
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), focusRadius, focusRadius);
    }
}

void HistorySessionRow::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void HistorySessionRow::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void HistorySessionRow::setHovered(bool hovered)
{
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

} // namespace stelvane
