/*
 * Paints a fixed-size sign-in button by hand, with the constructor setting its label, font and
 * focus behaviour. Colours are resolved against the widget's palette at each paint, so a scheme
 * change shows with the next repaint.
 */
#include "app/settings/SignInButton.h"

#include "shared/Color.h"
#include "shared/TypeRamp.h"

#include <QPainter>
#include <QPainterPath>

namespace stelvane {

namespace {

constexpr qreal plateRadius = 6;
// The provider's styles: black in the light scheme, white in the dark one.
constexpr DynamicColor plateColor = Color::dynamic(0x000000, 0xFFFFFF);
constexpr DynamicColor inkColor = Color::dynamic(0xFFFFFF, 0x000000);

} // namespace

SignInButton::SignInButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("signIn"));
    setText(title);
    setAccessibleName(title);
    setFont(TypeRamp::font(TextStyle::body, FontWeight::medium));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(size);
}

void SignInButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor plate = plateColor.resolved(palette());
    const QColor ink = inkColor.resolved(palette());
    QPainterPath path;
    // Half a pixel comes off each side, so 220 × 30 becomes 219 × 29.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), plateRadius, plateRadius);
    painter.fillPath(path, isDown() ? Color::withOpacity(plate, 0.8) : plate);
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // drawPath also fills with the current brush; an empty one keeps the plate and label
        // visible inside the focus ring.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

} // namespace stelvane
