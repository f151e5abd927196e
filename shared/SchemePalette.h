#pragma once

#include "shared/Color.h"

#include <QPalette>

namespace stelvane {

// The palette the interface draws with in a colour scheme: Fusion's light palette, or its dark
// counterpart. The app installs it when the user chooses a scheme (or the desktop's palette
// disagrees with the scheme in force), and the gallery renders with it, so a dark render is
// what the app shows in dark.
QPalette schemePalette(ColorScheme scheme);

} // namespace stelvane
