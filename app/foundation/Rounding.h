#pragma once

#include <chrono>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace stelvane {

// Rounds half away from zero, as every shown number does. Nothing when the value is not
// finite or its rounded value does not fit T, so a NaN never becomes an arbitrary integer.
template <std::signed_integral T>
std::optional<T> roundedInteger(double value)
{
    const double rounded = std::round(value);
    // The lowest value of a signed type is a power of two, exact as a double; the upper
    // bound is its negation, one past the highest value.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    if (!std::isfinite(rounded) || rounded < lowest || rounded >= -lowest) {
        return std::nullopt;
    }
    return static_cast<T>(rounded);
}

// Seconds as a scheduler duration, to the nearest nanosecond. Nothing when the value is not
// finite or lies beyond what 64-bit nanoseconds hold (about 292 years either way): a wait
// computed from outside input never wraps into an arbitrary one.
inline std::optional<std::chrono::nanoseconds> nanosecondsFromSeconds(double seconds)
{
    const auto count = roundedInteger<std::chrono::nanoseconds::rep>(seconds * 1e9);
    if (!count) {
        return std::nullopt;
    }
    return std::chrono::nanoseconds(*count);
}

} // namespace stelvane
