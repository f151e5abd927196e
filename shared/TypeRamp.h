#pragma once

#include <QFont>

namespace stelvane {

// The text styles of the interface, from the largest title to the smallest caption.
enum class TextStyle { title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

// Design weights. DejaVu Sans has two text weights: light, regular and medium draw in Book,
// semibold and bold in Bold.
enum class FontWeight { light, regular, medium, semibold, bold };

// The shared type ramp, in DejaVu Sans, whose digits are already of equal width. Sizes are
// design points, and one design point is one device-independent pixel, fonts included;
// fractional sizes stay fractional.
namespace TypeRamp {

// The style's size in design points: title 22, title-2 17, title-3 15, headline and body 13,
// callout 12, subheadline 11, footnote, caption and caption-2 10.
qreal designSize(TextStyle style);
// Headline is bold and caption-2 medium; every other style is regular.
FontWeight defaultWeight(TextStyle style);

QFont font(TextStyle style);
QFont font(TextStyle style, FontWeight weight);
// Any size in design points (a ring's digits at 0.26 of its diameter, say). Qt 6.4 draws the
// glyphs at the nearest whole pixel size.
QFont font(qreal designPoints, FontWeight weight);
// The size of a ramp font in design points.
qreal designSizeOf(const QFont& font);

const QFont& heroSymbol(); // 48, light: large symbols of empty states
const QFont& displayNumber(); // 40, bold
const QFont& largeNumber(); // 34, semibold
const QFont& mediumNumber(); // 24, semibold
const QFont& compactNumber(); // title-2, semibold
const QFont& sectionHeadline(); // headline

} // namespace TypeRamp

} // namespace stelvane
