#pragma once

#include "app/foundation/Calendar.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace stelvane::test {

// The calendar of a named zone, which must exist, with weeks from `firstWeekday` in `locale`.
inline Calendar calendarIn(const char* zone, Qt::DayOfWeek firstWeekday = Qt::Monday,
    const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    const QTimeZone timeZone(zone);
    EXPECT_TRUE(timeZone.isValid()) << zone;
    return Calendar(timeZone, firstWeekday, locale);
}

} // namespace stelvane::test
