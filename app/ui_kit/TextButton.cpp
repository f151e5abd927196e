/*
 * Shows a bare title as a button, with colour and opacity chosen from style, pressed and enabled
 * state. Both the size hint and the painting take their font from titleFont, which reads the text
 * style, the optional weight and the hover state. The pointer events keep the hover flag and ask
 * for a repaint; a change of text style also asks for a new geometry, as the hint depends on the
 * font.
 */
#include "app/ui_kit/TextButton.h"

#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/PointerHover.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QPainter>

namespace stelvane {

namespace {

constexpr qreal horizontalPadding = 8;
constexpr qreal verticalPadding = 4;
constexpr qreal focusRadius = 5;

} // namespace

TextButtonColors textButtonColors(TextButtonStyle style, bool pressed, bool enabled, ColorScheme scheme)
{
    const DynamicColor& title = style == TextButtonStyle::link ? Color::accentTeal
        : style == TextButtonStyle::secondary                  ? Color::secondaryLabel
                                                               : Color::primaryLabel;
    return TextButtonColors{
        .title = title.resolved(scheme),
        .opacity = !enabled ? 0.45
            : pressed       ? 0.6
                            : 1.0,
    };
}

TextButton::TextButton(const QString& title, TextButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    // Described before anything announces a change, which would make Qt's own interface first.
    Accessibility::describe(*this, {.name = title, .value = {}, .hint = {}},
        style == TextButtonStyle::link ? QAccessible::Link : QAccessible::Button);
    setText(title);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (style == TextButtonStyle::link) {
        setCursor(Qt::PointingHandCursor);
    }
}

void TextButton::setTextStyle(TextStyle textStyle, std::optional<FontWeight> weight)
{
    // Leaves early when nothing changes, which spares the surrounding layout a needless pass.
    if (m_textStyle == textStyle && m_weight == weight) {
        return;
    }
    m_textStyle = textStyle;
    m_weight = weight;
    updateGeometry();
    update();
}

QFont TextButton::titleFont() const
{
    QFont font = m_weight ? TypeRamp::font(m_textStyle, *m_weight) : TypeRamp::font(m_textStyle);
    // isHovering is false for a disabled button, so a disabled link is not underlined even with
    // the pointer over it.
    font.setUnderline(m_style == TextButtonStyle::link && isHovering());
    return font;
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    return coveringSize(
        QSizeF(metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding));
}

void TextButton::paint(QPainter* painter, const QRect& rect) const
{
    const TextButtonColors colors = textButtonColors(m_style, isDown(), isEnabled(), Color::schemeOf(palette()));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Multiplied into the painter's opacity, so a pressed button in a painter at 0.5 is drawn at
    // 0.3.
    painter->setOpacity(painter->opacity() * colors.opacity);
    const QFont font = titleFont();
    painter->setFont(font);
    painter->setPen(colors.title);
    // Takes off the side room that sizeHint added: a title 60 wide gets a hint of 76 and here its
    // 60 again. In a narrower `rect` the text is elided.
    const QRectF title = QRectF(rect).adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    painter->drawText(title, Qt::AlignCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(text(), Qt::ElideRight, title.width()));
    if (hasFocus()) {
        painter->setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Without this, a brush already set on the painter would fill the ring and cover the
        // title.
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), focusRadius, focusRadius);
    }
    painter->restore();
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void TextButton::enterEvent(QEnterEvent* event)
{
    m_pointerInside = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TextButton::leaveEvent(QEvent* event)
{
    m_pointerInside = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TextButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Looked up anew when the button is enabled or disabled, so the underline follows where
        // the pointer is now.
        m_pointerInside = pointerIsOver(*this);
        update();
    }
}

} // namespace stelvane
