#pragma once

#include <optional>

namespace stelvane {

// Exponential smoother: the first input is taken as it is, each later one is blended in with
// weight `alpha` (0 to 1). Empty before the first input and after reset().
struct PitchSmoother {
    double alpha = 0.0;
    std::optional<double> value;

    double update(double x)
    {
        value = value ? alpha * x + (1.0 - alpha) * *value : x;
        return *value;
    }

    void reset() { value.reset(); }

    friend bool operator==(const PitchSmoother&, const PitchSmoother&) = default;
};

} // namespace stelvane
