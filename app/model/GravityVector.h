#pragma once

namespace stelvane {

// A gravity direction, from one sample or from a stored calibration (x, y, z in g).
struct GravityVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // Angle to another vector in radians, 0 to pi; 0 when either vector is (near) zero or
    // not finite.
    double angle(const GravityVector& other) const;
    // Finite and long enough for angle() to measure against: what a calibration must be.
    bool hasDirection() const;

    friend bool operator==(const GravityVector&, const GravityVector&) = default;
};

} // namespace stelvane
