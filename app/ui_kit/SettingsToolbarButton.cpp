/*
 * Draws a gear symbol with a title beside it as a button, and works out the size that takes. The
 * size hint and the painting each measure the same title in the same font with the same paddings,
 * so a change to one must be matched in the other. The pointer events keep a hover flag, while
 * pressed, focused and enabled come from QAbstractButton. A click leaves the button as
 * settingsRequested.
 */
#include "app/ui_kit/SettingsToolbarButton.h"

#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/PointerHover.h"
#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace stelvane {

namespace {

constexpr qreal horizontalPadding = 8;
constexpr qreal verticalPadding = 5;
constexpr qreal spacing = 6;
constexpr qreal cornerRadius = 6;

QFont titleFont()
{
    return TypeRamp::font(TextStyle::body);
}

qreal symbolSize()
{
    // A touch larger than the text, as toolbar symbols are.
    return TypeRamp::designSize(TextStyle::body) + 3;
}

} // namespace

SettingsToolbarTexts settingsToolbarTexts()
{
    // The key sequence is built only to be named in the tool tip; nothing here binds it to the
    // button.
    const QString shortcut = shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    return SettingsToolbarTexts{
        .title = QStringLiteral("Settings"),
        .symbol = QStringLiteral("gearshape"),
        .toolTip = QStringLiteral("Open Stelvane settings (%1)").arg(shortcut),
        .accessible
        = {.name = QStringLiteral("Settings"), .value = {}, .hint = QStringLiteral("Opens Stelvane settings")},
    };
}

SettingsToolbarButton::SettingsToolbarButton(const KitEnvironment& kit, QWidget* parent)
    : QAbstractButton(parent)
    , m_kit(kit)
{
    const SettingsToolbarTexts texts = settingsToolbarTexts();
    Accessibility::describe(*this, texts.accessible, QAccessible::Button);
    setToolTip(plainToolTip(texts.toolTip));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &SettingsToolbarButton::settingsRequested);
}

QSize SettingsToolbarButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // The title's advance is rounded up here as in paint, so the row fits between the paddings at
    // the hinted width. A symbol of 16 and a title of 50 give 16 + 16 + 6 + 50 = 88.
    const qreal width = 2 * horizontalPadding + symbolSize() + spacing
        + std::ceil(metrics.horizontalAdvance(settingsToolbarTexts().title));
    const qreal height = 2 * verticalPadding + std::max(symbolSize(), metrics.height());
    return coveringSize(QSizeF(width, height));
}

void SettingsToolbarButton::paint(QPainter* painter, const QRect& rect) const
{
    const SettingsToolbarTexts texts = settingsToolbarTexts();
    const QColor label = Color::primaryLabel.resolved(palette());
    const QRectF bounds(rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        // Multiplied rather than set, so a painter already at 0.5 goes on to 0.225 and keeps its
        // own fading.
        painter->setOpacity(painter->opacity() * 0.45);
    }
    if (isDown() || isHovering()) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
        painter->fillPath(shape, Color::withOpacity(label, isDown() ? 0.14 : 0.08));
    }
    if (hasFocus()) {
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The pen is 2 wide and centred on its path, so an inset of 1 puts the ring's outer side
        // on the bounds.
        painter->drawRoundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }

    const QFontMetricsF metrics(titleFont());
    const qreal titleWidth = std::ceil(metrics.horizontalAdvance(texts.title));
    const qreal rowWidth = symbolSize() + spacing + titleWidth;
    // Centres the row, but never starts it nearer than the padding: a row of 72 starts at 14 in a
    // width of 100, and at 8, not 4, in a width of 80.
    const qreal left = bounds.left() + std::max(horizontalPadding, (bounds.width() - rowWidth) / 2);
    const qreal centreY = bounds.center().y();
    const qreal dpr = painterPixelRatio(*painter);
    painter->drawPixmap(
        QPointF(left, centreY - symbolSize() / 2), m_kit.symbols().pixmap(texts.symbol, symbolSize(), label, dpr));
    painter->setFont(titleFont());
    painter->setPen(label);
    painter->drawText(
        QRectF(left + symbolSize() + spacing, centreY - metrics.height() / 2, titleWidth, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts.title);
    painter->restore();
}

void SettingsToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void SettingsToolbarButton::enterEvent(QEnterEvent* event)
{
    m_pointerInside = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsToolbarButton::leaveEvent(QEvent* event)
{
    m_pointerInside = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsToolbarButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Takes the flag from the pointer's place at the moment of the change, not from the last
        // enter or leave event.
        m_pointerInside = pointerIsOver(*this);
        update();
    }
}

} // namespace stelvane
