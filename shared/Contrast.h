#pragma once

#include <QColor>

#include <span>

namespace stelvane::Contrast {

// The relative luminance of an sRGB colour, 0 (black) to 1 (white); alpha is ignored.
qreal relativeLuminance(const QColor& color);

// (lighter + 0.05) / (darker + 0.05): 1 for equal luminance, 21 for black on white.
qreal ratio(const QColor& first, const QColor& second);

// `top` painted over the opaque `bottom` at top's alpha: what the eye sees.
QColor composited(const QColor& top, const QColor& bottom);

// The contrast text needs on its background; large or bold display text is held to it too.
inline constexpr qreal textMinimum = 4.5;

// `text` itself when it reaches `minimum` against every background, else the least step of it
// towards black or white (whichever the backgrounds leave more room for) that does.
QColor legibleOn(const QColor& text, std::span<const QColor> backgrounds, qreal minimum = textMinimum);

} // namespace stelvane::Contrast
