/*
 * Turns masses and quality fractions into display text. The optional-returning functions first
 * drop absent and non-finite input, then clamp, convert and round what is left. Each mass function
 * asks displayUnit() for the unit, so a number and its unit agree as long as callers pass the same
 * locale.
 */
#include "shared/PostureFormat.h"

#include "app/foundation/Rounding.h"

#include <algorithm>
#include <cmath>

namespace stelvane::PostureFormat {

namespace {

constexpr double kilogramsPerPound = 0.45359237;
constexpr double largestShownKg = 999.0;

bool isPresentAndFinite(std::optional<double> value)
{
    // knownValue() runs only when a value is present, so absent and non-finite input both end as
    // false.
    return value.and_then(knownValue).has_value();
}

} // namespace

std::optional<double> knownValue(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

const QString& unknownText()
{
    static const QString dash = QStringLiteral("\u2014");
    return dash;
}

MassUnit displayUnit(const LocaleFormat& locale)
{
    return locale.usesUSMeasurementSystem() ? MassUnit::pounds : MassUnit::kilograms;
}

double displayMass(double kg, const LocaleFormat& locale)
{
    return displayUnit(locale) == MassUnit::pounds ? kg / kilogramsPerPound : kg;
}

QString wholeMass(double kg, UnitWidth width, const LocaleFormat& locale)
{
    // Written so that a NaN lands on 0.
    const double clamped = kg > 0.0 ? std::min(kg, largestShownKg) : 0.0;
    // Rounding follows the conversion so that pounds keep their precision: 1 kg is 2.2 lb and
    // shows as 2, and the 999 kg limit shows as 2202 lb.
    return locale.mass(std::round(displayMass(clamped, locale)), displayUnit(locale), width);
}

std::optional<QString> load(std::optional<double> kg, const LocaleFormat& locale)
{
    // This has to come before wholeMass(), which would turn a NaN into 0 and infinity into 999 kg,
    // both of which look like measurements.
    if (!isPresentAndFinite(kg)) {
        return std::nullopt;
    }
    return QStringLiteral("~%1 est.").arg(wholeMass(*kg, UnitWidth::abbreviated, locale));
}

std::optional<QString> addedLoad(std::optional<double> kg, const LocaleFormat& locale)
{
    if (!isPresentAndFinite(kg)) {
        return std::nullopt;
    }
    return QStringLiteral("+~%1").arg(wholeMass(*kg, UnitWidth::abbreviated, locale));
}

std::optional<QString> qualityPercentValue(std::optional<double> fraction)
{
    if (!isPresentAndFinite(fraction)) {
        return std::nullopt;
    }
    // The fraction is capped before it is multiplied, so a huge finite value cannot overflow to
    // infinity. For example, 0.754 becomes 75.4 and shows as 75%, while 1.3 shows as 100%.
    const double percent = *fraction <= 0.0 ? 0.0 : std::min(*fraction, 1.0) * 100.0;
    const int rounded = std::clamp(roundedInteger<int>(percent).value_or(0), 0, 100);
    return QStringLiteral("%1%").arg(rounded);
}

std::optional<QString> qualityGoodText(std::optional<double> fraction)
{
    const auto percent = qualityPercentValue(fraction);
    if (!percent) {
        return std::nullopt;
    }
    return *percent + QStringLiteral(" good");
}

QString massUnitName(const LocaleFormat& locale)
{
    return displayUnit(locale) == MassUnit::pounds ? QStringLiteral("pounds") : QStringLiteral("kilograms");
}

QString massUnitSymbol(const LocaleFormat& locale)
{
    return displayUnit(locale) == MassUnit::pounds ? QStringLiteral("lb") : QStringLiteral("kg");
}

} // namespace stelvane::PostureFormat
