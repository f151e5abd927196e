#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/LocaleFormat.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/TestCalendar.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace stelvane::test {

// An instant written as ISO 8601 with its offset, so rows read like wall clocks.
inline Date at(const char* iso)
{
    const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    EXPECT_TRUE(parsed.isValid()) << iso;
    return Date::fromDateTime(parsed);
}

inline LocaleFormat localeNamed(const char* name)
{
    return LocaleFormat(QLocale(QString::fromLatin1(name)));
}

inline QUuid uuid(const char* text)
{
    return QUuid::fromString(QLatin1String(text));
}

inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinity = std::numeric_limits<double>::infinity();

// Identifiers whose text order is A, B, C.
inline const QUuid idA = uuid("0a000000-0000-4000-8000-000000000000");
inline const QUuid idB = uuid("b0000000-0000-4000-8000-000000000000");
inline const QUuid idC = uuid("c0000000-0000-4000-8000-000000000000");

} // namespace stelvane::test
