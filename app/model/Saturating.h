#pragma once

#include <QtGlobal>

#include <limits>

namespace stelvane {

// Counts summed from stored records (breaks, XP) stop at the ends of the range instead of
// overflowing: an imported record with an absurd count must not wrap a total negative.
constexpr qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}

constexpr qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return product;
}

} // namespace stelvane
