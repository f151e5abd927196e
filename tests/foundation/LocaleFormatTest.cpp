/*
 * Pins the exact text that LocaleFormat and LocaleIntervalFormat write for dates, date ranges,
 * masses, whole numbers and weekday symbols in a handful of locales. The date cases build on one
 * shared instant and pass their time zone in, so the machine's own zone plays no part. Expected
 * strings are locale data spelled out, narrow no-break spaces and en dashes included, so a change
 * in that data can fail a test while the formatting code is untouched.
 */
#include "app/foundation/LocaleFormat.h"
#include "app/foundation/LocaleIntervalFormat.h"

#include <gtest/gtest.h>

#include <limits>

using stelvane::Date;
using stelvane::LocaleFormat;
using stelvane::LocaleIntervalFormat;
using stelvane::MassUnit;
using stelvane::UnitWidth;

namespace {

// Tuesday 2023-11-14, 23:13:20 in Berlin and 17:13:20 in New York.
const Date instant = Date::fromUnixSeconds(1'700'000'000);

// QLocale answers a name it cannot parse with the C locale, not an error, so a typo in a row shows
// up as wrong text.
LocaleFormat format(const char* name)
{
    return LocaleFormat(QLocale(QString::fromLatin1(name)));
}

} // namespace

TEST(LocaleFormat, DateSkeletonsFollowTheLocalesOrderAndClock)
{
    // A skeleton names the fields wanted, not their order: dMMMjm gives "Nov 14, 11:13 PM" in
    // en_US and "14 Nov, 23:13" in en_GB. The j asks for the hour on the locale's own clock,
    // twelve or twenty-four hours.
    struct Row {
        const char* locale;
        const char* skeleton;
        QString expected;
    };
    // en_US separates the day period with a narrow no-break space.
    const Row rows[] = {
        {"en_US", "j", QStringLiteral("11\u202FPM")},
        {"en_US", "jmm", QStringLiteral("11:13\u202FPM")},
        {"en_US", "EEEjm", QStringLiteral("Tue 11:13\u202FPM")},
        {"en_US", "MMMd", QStringLiteral("Nov 14")},
        {"en_US", "yMMMd", QStringLiteral("Nov 14, 2023")},
        {"en_US", "yMMMM", QStringLiteral("November 2023")},
        {"en_US", "EEEEdMMMM", QStringLiteral("Tuesday, November 14")},
        {"en_US", "EEEMMMd", QStringLiteral("Tue, Nov 14")},
        {"en_US", "dMMMjm", QStringLiteral("Nov 14, 11:13\u202FPM")},
        {"en_GB", "j", QStringLiteral("23")},
        {"en_GB", "jmm", QStringLiteral("23:13")},
        {"en_GB", "MMMd", QStringLiteral("14 Nov")},
        {"en_GB", "yMMMd", QStringLiteral("14 Nov 2023")},
        {"en_GB", "EEEEdMMMM", QStringLiteral("Tuesday, 14 November")},
        {"en_GB", "dMMMjm", QStringLiteral("14 Nov, 23:13")},
        {"de_DE", "j", QStringLiteral("23 Uhr")},
        {"de_DE", "EEEjm", QStringLiteral("Di., 23:13")},
        {"de_DE", "yMMMd", QStringLiteral("14. Nov. 2023")},
        {"de_DE", "yMMMM", QStringLiteral("November 2023")},
        {"de_DE", "EEEMMMd", QStringLiteral("Di., 14. Nov.")},
    };
    // The instant is 22:13:20 UTC and Berlin is an hour ahead in November. An hour past noon is
    // needed here: a morning hour could read the same on both clocks.
    const QTimeZone berlin("Europe/Berlin");
    for (const auto& row : rows) {
        // All rows share one expectation, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(row.locale) + " " + row.skeleton);
        EXPECT_EQ(format(row.locale).date(instant, QString::fromLatin1(row.skeleton), berlin), row.expected);
    }
}

TEST(LocaleFormat, DatesShowTheWallClockOfTheZonePassedIn)
{
    // One object serves all the calls below, so anything it keeps from one zone could leak into
    // the next; a new object per call would hide that.
    const LocaleFormat english = format("en_US");
    EXPECT_EQ(english.date(instant, u"dMMMjm", QTimeZone("America/New_York")), QStringLiteral("Nov 14, 5:13\u202FPM"));
    // Tokyo is nine hours ahead of UTC, so 22:13 becomes 7:13 the next morning and the day has to
    // move along with the hour.
    EXPECT_EQ(english.date(instant, u"dMMMjm", QTimeZone("Asia/Tokyo")), QStringLiteral("Nov 15, 7:13\u202FAM"));
    // The cache keys on the zone: asking again for the first zone still gives its time.
    EXPECT_EQ(english.date(instant, u"dMMMjm", QTimeZone("America/New_York")), QStringLiteral("Nov 14, 5:13\u202FPM"));
    // The en_US pattern for j brings the day period with it, though the skeleton never names one.
    EXPECT_EQ(english.pattern(u"jmm"), QStringLiteral("h:mm\u202Fa"));
    // NaN is no point in time: the answer is an empty string, not a made-up date.
    EXPECT_TRUE(english.date(Date{std::numeric_limits<double>::quiet_NaN()}, u"jmm", QTimeZone("UTC")).isEmpty());
}

TEST(LocaleFormat, MassesInEitherUnitAndWidth)
{
    struct Row {
        const char* locale;
        double value;
        MassUnit unit;
        UnitWidth width;
        QString expected;
    };
    // Values are already in the unit given and are not converted. 12.5 written as 13 shows that no
    // fraction digits are kept and that a half does not go to the even neighbour, which would be
    // 12. The wide names follow the number: 1 pound, 2 pounds.
    const Row rows[] = {
        {"en_US", 12, MassUnit::kilograms, UnitWidth::abbreviated, QStringLiteral("12 kg")},
        {"en_US", 2202, MassUnit::pounds, UnitWidth::abbreviated, QStringLiteral("2,202 lb")},
        {"en_US", 1, MassUnit::pounds, UnitWidth::wide, QStringLiteral("1 pound")},
        {"en_US", 2, MassUnit::pounds, UnitWidth::wide, QStringLiteral("2 pounds")},
        {"en_GB", 12, MassUnit::kilograms, UnitWidth::wide, QStringLiteral("12 kilograms")},
        {"en_GB", 12.5, MassUnit::kilograms, UnitWidth::abbreviated, QStringLiteral("13 kg")},
        {"de_DE", 12, MassUnit::kilograms, UnitWidth::wide, QStringLiteral("12 Kilogramm")},
        {"de_DE", 2202, MassUnit::pounds, UnitWidth::abbreviated, QStringLiteral("2.202 lb")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + std::to_string(row.value));
        EXPECT_EQ(format(row.locale).mass(row.value, row.unit, row.width), row.expected);
    }
}

TEST(LocaleFormat, KeptMassTextsKeyOnValueUnitAndWidthAndSurviveTheirLimit)
{
    const LocaleFormat english = format("en_US");
    // The copy asks for another width than its original, so both must get their own text even if
    // they share what is kept.
    const LocaleFormat copy = english;
    // The first round can fill the kept texts and the second can be answered from them. The value
    // 1 comes with both units and both widths: a key without the unit would give "1 pound" where
    // "1 kilogram" is due.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(english.mass(1, MassUnit::pounds, UnitWidth::wide), QStringLiteral("1 pound"));
        EXPECT_EQ(copy.mass(1, MassUnit::pounds, UnitWidth::abbreviated), QStringLiteral("1 lb"));
        EXPECT_EQ(english.mass(1, MassUnit::kilograms, UnitWidth::wide), QStringLiteral("1 kilogram"));
        EXPECT_EQ(english.mass(2, MassUnit::pounds, UnitWidth::wide), QStringLiteral("2 pounds"));
    }
    // More values than are kept: each is still written right.
    for (int kg = 0; kg < 200; ++kg) {
        // Staying below 1000 keeps group separators out, so the plain digits from arg() match the
        // locale's.
        EXPECT_EQ(english.mass(kg, MassUnit::kilograms, UnitWidth::abbreviated), QStringLiteral("%1 kg").arg(kg));
    }
}

TEST(LocaleFormat, WholeNumbersGroupTheirDigitsAsTheLocaleDoes)
{
    EXPECT_EQ(format("en_US").integer(1250), QStringLiteral("1,250"));
    EXPECT_EQ(format("de_DE").integer(1250), QStringLiteral("1.250"));
    // The smallest 64-bit value is written as a subtraction because its positive counterpart does
    // not fit the type. Code that negated the number before writing its digits would overflow
    // here.
    EXPECT_EQ(format("en_US").integer(-9'223'372'036'854'775'807 - 1), QStringLiteral("-9,223,372,036,854,775,808"));
    // Spanish groups only from five digits on.
    EXPECT_EQ(format("es_ES").integer(1250), QStringLiteral("1250"));
    EXPECT_EQ(format("es_ES").integer(12'500), QStringLiteral("12.500"));
}

TEST(LocaleFormat, OnlyTheUnitedStatesMeasureInPounds)
{
    EXPECT_TRUE(format("en_US").usesUSMeasurementSystem());
    // The near miss: QLocale tells a UK imperial system from the US one, and only the latter may
    // count.
    EXPECT_FALSE(format("en_GB").usesUSMeasurementSystem());
    EXPECT_FALSE(format("de_DE").usesUSMeasurementSystem());
}

TEST(LocaleFormat, ZonesICUDoesNotKnowKeepTheirOffset)
{
    // A QTimeZone built from a number of seconds is a bare offset without a region. The two below
    // cover a half-hour offset and a negative one.
    const LocaleFormat english = format("en_US");
    // 22:13:20 UTC is 03:43:20 the next day at UTC+05:30 and 13:13:20 at UTC-09:00.
    EXPECT_EQ(english.date(instant, u"dMMMjm", QTimeZone(5 * 3600 + 1800)), QStringLiteral("Nov 15, 3:43\u202FAM"));
    EXPECT_EQ(english.date(instant, u"dMMMjm", QTimeZone(-9 * 3600)), QStringLiteral("Nov 14, 1:13\u202FPM"));
    // The same offset again with another skeleton and an hour earlier: 21:13:20 UTC is 2:43:20 at
    // UTC+05:30.
    EXPECT_EQ(
        english.date(instant.addingSeconds(-3600), u"jmm", QTimeZone(5 * 3600 + 1800)), QStringLiteral("2:43\u202FAM"));
}

// A week's days in the zone passed in, one an ICU zone and one Qt's own offset; the
// instant's day differs between them. The Japanese machine locale is not asked.
TEST(LocaleIntervalFormat, WritesSharedFieldsOnceInTheZonePassedIn)
{
    const LocaleIntervalFormat british(QLocale(QStringLiteral("en_GB")));
    // Both ends count, so six days on closes a seven-day range, 14 to 20 in Berlin. No clock
    // change falls within it, so whole days of 86,400 seconds keep the time of day.
    const Date sixDaysOn = instant.addingSeconds(6 * 86'400.0);
    EXPECT_EQ(
        british.format(instant, sixDaysOn, u"MMMd", QTimeZone("Europe/Berlin")), QStringLiteral("14\u201320 Nov"));
    EXPECT_EQ(
        british.format(instant, sixDaysOn, u"MMMd", QTimeZone(5 * 3600 + 1800)), QStringLiteral("15\u201321 Nov"));
    // Ends that show the same fields collapse into a single date without a dash.
    EXPECT_EQ(british.format(instant, instant, u"MMMd", QTimeZone("Europe/Berlin")), QStringLiteral("14 Nov"));
    const Date nan{std::numeric_limits<double>::quiet_NaN()};
    // A NaN at either end empties the whole text; the valid end is not written alone.
    EXPECT_TRUE(british.format(instant, nan, u"MMMd", QTimeZone("UTC")).isEmpty());
    EXPECT_TRUE(british.format(nan, instant, u"MMMd", QTimeZone("UTC")).isEmpty());
}

TEST(LocaleFormat, VeryShortWeekdaySymbolsStartOnSunday)
{
    // The order is fixed and ignores the locale's first day of the week: German weeks begin on
    // Monday, yet its list opens with the S of Sonntag. Letters repeat, so only the position
    // identifies a day.
    EXPECT_EQ(
        format("en_US").veryShortStandaloneWeekdaySymbols(), QString::fromLatin1("S M T W T F S").split(QChar(u' ')));
    EXPECT_EQ(
        format("de_DE").veryShortStandaloneWeekdaySymbols(), QString::fromLatin1("S M D M D F S").split(QChar(u' ')));
}
