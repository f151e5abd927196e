#pragma once

#include "shared/Color.h"

#include <QMargins>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace stelvane {

enum class CardElevation { flat, raised };

// How a card is built; the form every screen uses is the default.
struct CardStyle {
    int padding = 16; // inset of the content on all four edges
    qreal cornerRadius = 14;
    std::optional<DynamicColor> tint = std::nullopt; // handed to the glass surface
    CardElevation elevation = CardElevation::raised;
};

// The rounded container every card sits in: its content fills the width, inset by the padding,
// on the glass surface, with a drop shadow when raised. The widget keeps room around the
// surface for the shadow (cardShadowMargins), flat or raised, so both take the same space.
class CardView : public QWidget {
    Q_OBJECT
public:
    using Elevation = CardElevation;

    // Takes `content` (may be null) as its child.
    explicit CardView(QWidget* content, CardStyle style = {}, QWidget* parent = nullptr);

    const CardStyle& cardStyle() const { return m_style; }
    // Changes the surface's tint in place (a badge that unlocks), repainting on a real change.
    void setTint(std::optional<DynamicColor> tint);
    QWidget* content() const { return m_content; }
    // The card itself, without the room of its shadow.
    QRect surfaceRect() const;
    // Where the content lies: the surface less the padding.
    QRect contentRect() const;

    // Draws the shadow and the surface for a card occupying `rect`; the content draws itself.
    void paint(QPainter* painter, const QRect& rect) const;

protected:
    // For cards that build their content after the card: takes `content` when there is none yet.
    void setContent(QWidget* content);
    void paintEvent(QPaintEvent* event) override;

private:
    CardStyle m_style;
    QWidget* m_content = nullptr;
};

struct CardShadow {
    qreal opacity = 0; // of black
    qreal radius = 0; // blur radius
    qreal dx = 0;
    qreal dy = 0;

    friend bool operator==(const CardShadow&, const CardShadow&) = default;
};

// Flat: black at 0, no blur, no offset. Raised: black at 0.12, blur 5, 2 down.
CardShadow cardShadow(CardElevation elevation);
// Room around the surface the raised shadow reaches into: the blur radius, shifted by the offset.
QMargins cardShadowMargins();
QRect cardSurfaceRect(const QRect& cardRect);
QRect cardContentRect(const QRect& cardRect, int padding);

// The raised shadow of a surface of this size, with the surface itself cut out, at the scale
// given; it is drawn at the surface's top left minus the blur radius, plus the offset. Cached
// per size, corner radius, scale and colour scheme.
// The whole card without its content (shadow, glass surface and border) for a card widget of
// `cardSize`, cached per size, style, scale and colour scheme: a screen of cards is a few
// pixmap copies.
QPixmap cardPixmap(QSize cardSize, const CardStyle& style, ColorScheme scheme, qreal devicePixelRatio);

QPixmap cardShadowPixmap(QSizeF surface, qreal cornerRadius, qreal devicePixelRatio, ColorScheme scheme);

} // namespace stelvane
