/*
 * Checks the conversion between Date, which counts seconds from the start of 2001 in UTC, and
 * QDateTime, along with ordering, fractions and non-finite values.
 */
#include "app/foundation/Date.h"

#include <gtest/gtest.h>

#include <limits>

using stelvane::Date;

TEST(Date, ConvertsToAndFromDateTimeAtTheReferenceEpoch)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Date::fromDateTime(reference), Date{0.0});
    EXPECT_EQ(Date{0.0}.toDateTime(), reference);

    const QDateTime later(QDate(2024, 3, 31), QTime(1, 30, 15, 250), Qt::UTC);
    const Date date = Date::fromDateTime(later);
    // The two epochs lie 978,307,200 s apart, so a wrong offset shows here even if the round trip
    // below agrees with itself.
    EXPECT_DOUBLE_EQ(date.unixSeconds(), static_cast<double>(later.toMSecsSinceEpoch()) / 1000.0);
    EXPECT_EQ(date.toDateTime(), later);
}

TEST(Date, DistantPastIsYearOneAndOrdersFirst)
{
    // Year 1 of the Julian calendar, as other platforms store it.
    EXPECT_EQ(Date::distantPast().secondsSinceReference, -63'114'076'800.0);
    EXPECT_LT(Date::distantPast(), Date{-1e9});
}

TEST(Date, KeepsSubMillisecondFractionsAndRefusesNonFiniteConversions)
{
    const Date precise{700'000'000.123456};
    EXPECT_DOUBLE_EQ(precise.addingSeconds(1.5).secondsSince(precise), 1.5);
    // NaN and infinity convert to an invalid QDateTime, which callers can test for.
    EXPECT_FALSE((Date{std::numeric_limits<double>::quiet_NaN()}.toDateTime().isValid()));
    EXPECT_FALSE((Date{std::numeric_limits<double>::infinity()}.toDateTime().isValid()));
}
