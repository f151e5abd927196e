#pragma once

#include "shared/Color.h"

#include <QColor>

#include <array>
#include <initializer_list>

namespace stelvane {

// What the kit's cells, pills and banners can sit on: the window, a card's glass over it and
// a popup's material.
std::array<QColor, 3> kitSurfaces(ColorScheme scheme);

// The colour to write `ink` in on translucent `fills` (painted in order) over any kit surface:
// `ink` itself when it reads at 4.5:1 on each, else the least step of it deeper (light
// scheme) or lighter (dark scheme) that does, so a tinted text keeps its hue.
QColor legibleInk(const QColor& ink, std::initializer_list<QColor> fills, ColorScheme scheme);

} // namespace stelvane
