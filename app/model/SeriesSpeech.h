#pragma once

#include "app/foundation/LocaleFormat.h"

#include <QString>

namespace stelvane {

// What a chart of a recorded series plots: the head's tilt, or the neck load above a level
// head's.
enum class SeriesMeasure { tilt, addedLoad };

// One value of a series as the charts' spoken texts read it: a tilt with one decimal ("." in
// every locale, rounded as printf rounds) and `unit`; an added load, given in kilograms, as
// "about 3 kilograms (estimated)" in the locale's unit, where `unit` is not used.
QString spokenSeriesValue(double value, SeriesMeasure measure, const QString& unit, const LocaleFormat& locale);

} // namespace stelvane
