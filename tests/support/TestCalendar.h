#pragma once

#include "app/foundation/Calendar.h"

#include <QByteArray>
#include <QDateTime>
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

// A fixed-offset zone whose clock shows about noon right now. A test that dates things minutes
// before "now" and expects them on today's date uses it, so that it never runs across a
// midnight, whenever it runs.
inline QByteArray zoneNearNoon()
{
    const int hour = QDateTime::currentDateTimeUtc().time().hour();
    // The POSIX-style names count the other way: Etc/GMT+2 is two hours behind UTC.
    const int behind = hour - 12;
    if (behind == 0) {
        return QByteArrayLiteral("Etc/GMT");
    }
    return QByteArrayLiteral("Etc/GMT") + (behind > 0 ? "+" : "") + QByteArray::number(behind);
}

} // namespace stelvane::test
