/*
 * Sorts a score into a band and gives the band its colour; fractional scores are rounded first and
 * then share the whole-number limits.
 */
#include "shared/ScoreBand.h"

#include "app/foundation/Rounding.h"

namespace stelvane {

ScoreBand scoreBand(std::optional<int> score)
{
    if (!score) {
        return ScoreBand::absent;
    }
    if (*score >= 80) {
        return ScoreBand::good;
    }
    return *score >= 55 ? ScoreBand::fair : ScoreBand::low;
}

ScoreBand scoreBandOfValue(std::optional<double> score)
{
    if (!score) {
        return ScoreBand::absent;
    }
    // Rounding decides edge cases: 79.5 becomes 80 and is good, while 54.4 becomes 54 and is low.
    const std::optional<int> rounded = roundedInteger<int>(*score);
    return rounded ? scoreBand(rounded) : ScoreBand::low;
}

DynamicColor scoreBandColor(ScoreBand band)
{
    switch (band) {
    case ScoreBand::good:
        return Color::goodGreen;
    case ScoreBand::fair:
        return Color::scoreBlue;
    case ScoreBand::low:
        return Color::cautionOrange;
    case ScoreBand::absent:
        break;
    }
    // Reached for absent; leaving out a default case lets the compiler warn about an unhandled new
    // band.
    return Color::secondaryLabel;
}

} // namespace stelvane
