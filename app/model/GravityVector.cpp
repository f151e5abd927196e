#include "app/model/GravityVector.h"

#include <cmath>

namespace stelvane {
namespace {
constexpr double minimumLength = 1e-9;

double length(const GravityVector& v)
{
    return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}
} // namespace

bool GravityVector::hasDirection() const
{
    const double a = length(*this);
    return std::isfinite(a) && a > minimumLength;
}

double GravityVector::angle(const GravityVector& other) const
{
    const double a = length(*this);
    // Written as a negated test so that a NaN length also counts as too short.
    if (!(a > minimumLength)) {
        return 0.0;
    }
    const double b = length(other);
    if (!(b > minimumLength)) {
        return 0.0;
    }
    double c = (x / a) * (other.x / b) + (y / a) * (other.y / b) + (z / a) * (other.z / b);
    if (std::isnan(c) || c > 1.0) {
        c = 1.0;
    } else if (c < -1.0) {
        c = -1.0;
    }
    return std::acos(c);
}

} // namespace stelvane
