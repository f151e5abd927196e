#pragma once

namespace stelvane {

// Which way a figure moved against the previous period: the dashboard's week trend and the
// arrow of a stat card.
enum class StatTrend { up, down, flat };

// How much room a stat card takes: its padding and the size of its value.
enum class StatDensity { compact, regular, prominent };

} // namespace stelvane
