#pragma once

namespace stelvane {

// Load on the neck of a level head, in kilograms: the floor of the curve, the neutral load
// above which added load is counted, and the average of a session with nothing monitored.
inline constexpr double neutralNeckLoadKg = 5.4;

// Effective weight in kilograms that the neck carries with the head tilted down by `pitch`
// radians (positive down): 5.4 kg level, rising piecewise-linearly to 27.2 kg at 60 degrees
// and flat beyond. Negative and NaN tilts count as level. Pure; callable from any thread.
double estimatedNeckLoadKg(double pitch);

} // namespace stelvane
