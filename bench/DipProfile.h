#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace stelvane::bench {

// How a sitting head dips: share of short glances, and for real dips their length, depth
// (radians) and the pauses between them, each as a base plus a uniform spread.
struct DipShape {
    double glanceShare = 0.4;
    double glanceDepth = 0.25;
    double dipLengthSpread = 27.0;
    double dipDepth = 0.3;
    double dipDepthSpread = 0.25;
    double pauseSpread = 30.0;
    // No dip starts this close to the end.
    double tailSeconds = 40.0;
};

// The drop below level at each of `count` readings `rate` per second: glances of half a
// second to a second and a half, dips of 3 s and more, each with half-second ramps.
inline std::vector<double> dipProfile(std::size_t count, double rate, const DipShape& shape, std::mt19937& random)
{
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> drop(count, 0.0);
    const double seconds = static_cast<double>(count) / rate;
    for (double start = 8.0; start < seconds - shape.tailSeconds;) {
        const bool glance = uniform(random) < shape.glanceShare;
        const double length = glance ? 0.5 + uniform(random) : 3.0 + shape.dipLengthSpread * uniform(random);
        const double depth = glance ? shape.glanceDepth : shape.dipDepth + shape.dipDepthSpread * uniform(random);
        const double ramp = 0.5;
        for (double t = start; t < start + length + 2 * ramp; t += 1.0 / rate) {
            const double rise = std::min({1.0, (t - start) / ramp, (start + length + 2 * ramp - t) / ramp});
            drop[static_cast<std::size_t>(std::lround(t * rate))] = depth * rise;
        }
        start += length + 5.0 + shape.pauseSpread * uniform(random);
    }
    return drop;
}

} // namespace stelvane::bench
