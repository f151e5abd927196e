/*
 * Draws the tray label as a checkable-free push button and reports clicks as panelRequested. The
 * constructor takes a first label from the model, and follow() compares a new one with m_label on
 * each model change, so a repaint, a new accessible name or a layout request happens just when the
 * label calls for it. sizeHint() and paintLabel() share the metrics below and tiltWidth(), so the
 * room asked for matches what is painted. The host's layout must honour updateGeometry(), since
 * the size policy is fixed.
 */
#include "app/screens/monitoring/MenuBarLabelButton.h"

#include "app/screen_models/MenuBarViewModel.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "shared/Color.h"
#include "shared/SymbolRegistry.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace stelvane {

namespace {

constexpr qreal horizontalPadding = 8;
constexpr qreal verticalPadding = 5;
constexpr qreal spacing = 4;
constexpr qreal cornerRadius = 6;
constexpr qreal symbolSize = 16;

QFont tiltFont()
{
    // DejaVu's digits are of equal width already, so the readout does not jitter.
    return TypeRamp::font(11, FontWeight::medium);
}

// Rounded up to whole pixels, so an advance of 20.3 reserves 21 and the text rectangle in
// paintLabel() is not narrower than its text. No tilt gives 0.
qreal tiltWidth(const MenuBarLabel& label)
{
    return label.tilt ? std::ceil(QFontMetricsF(tiltFont()).horizontalAdvance(*label.tilt)) : 0.0;
}

} // namespace

MenuBarLabelButton::MenuBarLabelButton(const MenuBarViewModel& model, const KitEnvironment& kit, QWidget* parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_kit(kit)
    , m_label(MenuBarLabel::of(model))
{
    setObjectName(QStringLiteral("menuBarLabel"));
    Accessibility::describe(*this, {.name = m_label.spokenTitle}, QAccessible::Button);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&model, &ScreenModel::changed, this, &MenuBarLabelButton::follow);
    connect(this, &QAbstractButton::clicked, this, &MenuBarLabelButton::panelRequested);
}

void MenuBarLabelButton::follow()
{
    MenuBarLabel next = MenuBarLabel::of(m_model);
    if (next == m_label) {
        return;
    }
    const bool spoken = next.spokenTitle != m_label.spokenTitle;
    // Presence is compared besides width, because a tilt also brings the spacing before it. With
    // digits of equal width, 15° to 16° keeps the geometry, while 9° to 10° asks for a new layout.
    const bool wider = next.tilt.has_value() != m_label.tilt.has_value() || tiltWidth(next) != tiltWidth(m_label);
    m_label = std::move(next);
    if (spoken) {
        Accessibility::describe(*this, {.name = m_label.spokenTitle}, QAccessible::Button);
    }
    if (wider) {
        updateGeometry();
    }
    update();
}

QSize MenuBarLabelButton::sizeHint() const
{
    const qreal tilt = tiltWidth(m_label);
    // Without a tilt this is 2 × 8 + 16 = 32; a tilt 21 wide makes it 32 + 4 + 21 = 57.
    const qreal width = 2 * horizontalPadding + symbolSize + (m_label.tilt ? spacing + tilt : 0.0);
    const qreal height = 2 * verticalPadding + std::max(symbolSize, QFontMetricsF(tiltFont()).height());
    return coveringSize(QSizeF(width, height));
}

void MenuBarLabelButton::paint(QPainter* painter, const QRect& rect) const
{
    const QColor ink = Color::primaryLabel.resolved(palette());
    const QRectF bounds(rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A press takes the stronger fill whether or not the pointer is inside; hover counts only
    // while the button is enabled.
    if (isDown() || (m_pointerInside && isEnabled())) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
        painter->fillPath(shape, Color::withOpacity(ink, isDown() ? 0.14 : 0.08));
    }
    if (hasFocus()) {
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole stroke
        // inside the bounds, and the radius shrinks by the same 1 to stay parallel to the fill's
        // corner.
        painter->drawRoundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }
    paintLabel(*painter, bounds, m_label, m_kit.symbols(), ink);
    painter->restore();
}

void MenuBarLabelButton::paintLabel(
    QPainter& painter, const QRectF& rect, const MenuBarLabel& label, const SymbolRegistry& symbols, const QColor& ink)
{
    const qreal tilt = tiltWidth(label);
    const qreal rowWidth = symbolSize + (label.tilt ? spacing + tilt : 0.0);
    // At the hinted width of 57 the row of 41 starts at (57 - 41) / 2 = 8. In a rectangle 50 wide
    // centring would give 4.5, so the padding of 8 wins and the row runs towards the right edge
    // instead.
    const qreal left = rect.left() + std::max(horizontalPadding, (rect.width() - rowWidth) / 2);
    const qreal centreY = rect.center().y();
    painter.drawPixmap(QPointF(left, centreY - symbolSize / 2),
        symbols.pixmap(label.symbol, symbolSize, ink, painterPixelRatio(painter)));
    if (label.tilt) {
        const QFontMetricsF metrics(tiltFont());
        painter.setFont(tiltFont());
        painter.setPen(ink);
        painter.drawText(QRectF(left + symbolSize + spacing, centreY - metrics.height() / 2, tilt, metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, *label.tilt);
    }
}

void MenuBarLabelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void MenuBarLabelButton::enterEvent(QEnterEvent* event)
{
    m_pointerInside = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuBarLabelButton::leaveEvent(QEvent* event)
{
    m_pointerInside = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace stelvane
