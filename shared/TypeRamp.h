#pragma once

#include <QFont>

// The shared type ramp: fixed fonts for numbers, symbols and headings, in points. DejaVu Sans
// stands in for the system face; its digits are already of equal width.
namespace stelvane::TypeRamp {

const QFont& heroSymbol(); // 48 pt light: large symbols of empty states
const QFont& displayNumber(); // 40 pt bold
const QFont& largeNumber(); // 34 pt semibold
const QFont& mediumNumber(); // 24 pt semibold
const QFont& compactNumber(); // 17 pt semibold, the second title size
const QFont& sectionHeadline(); // 13 pt bold, the headline size

} // namespace stelvane::TypeRamp
