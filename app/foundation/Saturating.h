#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <limits>

namespace stelvane {

// Counts summed from stored records (nudges, breaks, XP) stop at the ends of the range
// instead of overflowing: an imported record with an absurd count must not wrap a total.
template <std::signed_integral T>
constexpr T saturatingAdd(T a, T b)
{
    T sum{};
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    }
    return sum;
}

template <std::signed_integral T>
constexpr T saturatingMultiply(T a, T b)
{
    T product{};
    if (__builtin_mul_overflow(a, b, &product)) {
        return (a < 0) == (b < 0) ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    }
    return product;
}

// A duration as the int milliseconds Qt's timers and waits take, clamped to 0 and INT_MAX.
constexpr int clampedMilliseconds(std::chrono::milliseconds duration)
{
    return static_cast<int>(
        std::clamp<std::chrono::milliseconds::rep>(duration.count(), 0, std::numeric_limits<int>::max()));
}

} // namespace stelvane
