#pragma once

#include "app/foundation/LocaleFormat.h"

#include <QString>

#include <optional>

// Neck-load masses and posture-quality percentages, written the same way by the app and the
// widget. Masses arrive in kilograms; quality as a fraction 0...1. Pure functions.
namespace stelvane::PostureFormat {

// A value that is not a finite number is unknown, and unknown is nothing: never a measured
// zero. The engine hands the widget's snapshot nothing for it (the field is left out), and
// every text shows it as unknownText().
std::optional<double> knownValue(double value);
// "—", what a text shows for an unknown or absent value.
const QString& unknownText();

// Pounds where the locale measures in the US system, else kilograms.
MassUnit displayUnit(const LocaleFormat& locale);

// The kilograms in the locale's display unit.
double displayMass(double kg, const LocaleFormat& locale);

// A whole number with its unit. The kilograms are clamped to 0...999 (NaN counts as 0)
// before any conversion, so pounds top out at 999 kg's worth.
QString wholeMass(double kg, UnitWidth width, const LocaleFormat& locale);

// "~12 kg est."; nothing for an absent or non-finite mass.
std::optional<QString> load(std::optional<double> kg, const LocaleFormat& locale);
// "+~3 kg", a negative load showing as zero; nothing for an absent or non-finite mass.
std::optional<QString> addedLoad(std::optional<double> kg, const LocaleFormat& locale);

// "75%": clamped to 0...100; nothing for an absent or non-finite fraction.
std::optional<QString> qualityPercentValue(std::optional<double> fraction);
// "75% good"; nothing in the same cases.
std::optional<QString> qualityGoodText(std::optional<double> fraction);

// "pounds" or "kilograms".
QString massUnitName(const LocaleFormat& locale);
// "lb" or "kg".
QString massUnitSymbol(const LocaleFormat& locale);

} // namespace stelvane::PostureFormat
