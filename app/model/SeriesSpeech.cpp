/*
 * Builds the spoken text of one series value, an added load through the shared mass format and a
 * tilt as a plain decimal with its unit.
 */
#include "app/model/SeriesSpeech.h"

#include "shared/PostureFormat.h"

#include <charconv>

namespace stelvane {

namespace {

QString oneDecimal(double value)
{
    // The largest double has 309 digits before the point; with sign, point and one decimal that
    // makes 312 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString spokenSeriesValue(double value, SeriesMeasure measure, const QString& unit, const LocaleFormat& locale)
{
    if (measure == SeriesMeasure::addedLoad) {
        return QStringLiteral("about ") + PostureFormat::wholeMass(value, UnitWidth::wide, locale)
            + QStringLiteral(" (estimated)");
    }
    return oneDecimal(value) + QLatin1Char(' ') + unit;
}

} // namespace stelvane
