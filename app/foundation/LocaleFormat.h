#pragma once

#include "app/foundation/Date.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimeZone>

#include <memory>

namespace stelvane {

enum class MassUnit { kilograms, pounds };

// Abbreviated: "12 kg"; wide: "12 kilograms".
enum class UnitWidth { abbreviated, wide };

// Locale-aware texts on ICU for one locale that is passed in. Dates are written from skeletons
// ("jmm", "yMMMd", ...) in the locale's own field order and day-period convention; masses in a
// given unit. Copies share their caches; an instance may be used from several threads.
class LocaleFormat {
public:
    explicit LocaleFormat(const QLocale& locale);
    ~LocaleFormat();
    LocaleFormat(const LocaleFormat&);
    LocaleFormat& operator=(const LocaleFormat&);

    const QLocale& locale() const;

    // True where the locale measures in the US customary system (pounds), not for the UK.
    bool usesUSMeasurementSystem() const;

    // The locale's best pattern for a skeleton, for example "h:mm\u202Fa" for "jmm" in en_US.
    QString pattern(QStringView skeleton) const;
    // The instant as the wall clock of `zone` shows it, in the Gregorian calendar; empty for
    // an instant that is not finite.
    QString date(Date instant, QStringView skeleton, const QTimeZone& zone) const;

    // The very short stand-alone weekday names ("S", "M", "T"...), Sunday first.
    QStringList veryShortStandaloneWeekdaySymbols() const;

    // A mass with its unit, with grouping and no fraction digits (halves round away from zero).
    QString mass(double value, MassUnit unit, UnitWidth width) const;
    // A whole number with the locale's digit grouping ("1,250" in en_US, "1.250" in de_DE).
    QString integer(qint64 value) const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace stelvane
