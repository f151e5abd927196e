#pragma once

#include <QString>

namespace stelvane {

class ProgressViewModel;

// The interim text of the Progress slot until its screen lands, one line each: the level
// title, the XP line, today's three goals and the goals summary.
QString progressPlaceholderText(const ProgressViewModel& progress);

} // namespace stelvane
