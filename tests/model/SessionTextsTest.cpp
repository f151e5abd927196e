/*
 * Checks the sentences and short texts a session produces for display: time range, average tilt,
 * nudges and neck load. Each one is compared character by character, so spacing and punctuation
 * count as part of the result. Locale and time zone are passed in by the caller, which keeps the
 * expected texts the same on every machine.
 */
#include "app/foundation/LocaleFormat.h"
#include "app/model/PostureSession.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

using namespace stelvane;

namespace {

// Berlin is two hours ahead of UTC on this summer date, so 09:05 is 07:05 UTC and reads 03:05 in
// New York.
Date berlinTime(int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(2024, 6, 20), QTime(hour, minute), QTimeZone("Europe/Berlin")));
}

} // namespace

TEST(SessionTexts, TimeRangeFollowsTheLocalesOrderAndClock)
{
    const PostureSession session{.startDate = berlinTime(9, 5), .endDate = berlinTime(13, 35)};
    const QTimeZone berlin("Europe/Berlin");
    struct Row {
        const char* locale;
        QString expected;
    };
    // The date appears once, for the start. The US form has a narrow no-break space (U+202F)
    // before AM and PM, which looks like an ordinary space but does not compare equal to one.
    const Row rows[] = {
        {"en_US", QStringLiteral("Jun 20, 9:05\u202FAM \u2013 1:35\u202FPM")},
        {"en_GB", QStringLiteral("20 Jun, 09:05 \u2013 13:35")},
        {"de_DE", QStringLiteral("20. Juni, 09:05 \u2013 13:35")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(session.timeRangeText(LocaleFormat(QLocale(QString::fromLatin1(row.locale))), berlin), row.expected);
    }
    // The wall clock is the zone's, not the process's.
    EXPECT_EQ(session.timeRangeText(LocaleFormat(QLocale(QStringLiteral("en_GB"))), QTimeZone("America/New_York")),
        QStringLiteral("20 Jun, 03:05 \u2013 07:35"));
}

TEST(SessionTexts, AverageTiltInWholeDegreesNeverBelowZero)
{
    const double degree = std::numbers::pi / 180.0;
    struct Row {
        double radians;
        QString expected;
    };
    // The record holds radians, so the rows convert from degrees. Forward tilt is positive, and
    // anything below zero shows as 0; the -0.2 row also guards against a "-0" left over from
    // rounding. Values that are not finite show a dash.
    const Row rows[] = {
        {12.4 * degree, QStringLiteral("12\u00B0 down")},
        {0.0, QStringLiteral("0\u00B0 down")},
        {-7.0 * degree, QStringLiteral("0\u00B0 down")},
        {-0.2 * degree, QStringLiteral("0\u00B0 down")},
        {std::numeric_limits<double>::quiet_NaN(), QStringLiteral("\u2014")},
        {std::numeric_limits<double>::infinity(), QStringLiteral("\u2014")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.radians);
        EXPECT_EQ(PostureSession{.averagePitchDelta = row.radians}.averageTiltText(), row.expected);
    }
}

TEST(SessionTexts, NudgeSentenceCountsInWords)
{
    // Zero has a sentence of its own, and 1 needs the singular "time".
    EXPECT_EQ(PostureSession{.warningCount = 0}.nudgeSentence(),
        QStringLiteral("You stayed near your neutral the whole time \u2014 no nudges needed."));
    EXPECT_EQ(
        PostureSession{.warningCount = 1}.nudgeSentence(), QStringLiteral("Stelvane nudged you 1 time to reset."));
    EXPECT_EQ(
        PostureSession{.warningCount = 2}.nudgeSentence(), QStringLiteral("Stelvane nudged you 2 times to reset."));
}

TEST(SessionTexts, AverageLoadTextsAndThePeakWithoutSamples)
{
    const LocaleFormat metric(QLocale(QStringLiteral("en_GB")));
    const LocaleFormat us(QLocale(QStringLiteral("en_US")));
    // 5.0 kg lies below neutral, so the added load is held at 0 in both units.
    const PostureSession light{.averageNeckLoadKg = 5.0};
    EXPECT_EQ(light.averageLoadText(metric), QStringLiteral("~5 kg est."));
    EXPECT_EQ(light.averageAddedLoadText(metric), QStringLiteral("+~0 kg"));
    EXPECT_EQ(light.averageAddedLoadText(us), QStringLiteral("+~0 lb"));

    // Nothing recorded, or a series that does not decode: the peak is the average.
    for (const QByteArray& series : {QByteArray(), QByteArrayLiteral("[{\"elapsed\":5}]")}) {
        // The second series lacks two keys and decodes to no samples, the same as empty bytes. The
        // peak then has only the average to fall back on, which is why the peak texts and the
        // average texts must match in both locales.
        const PostureSession session{.averageNeckLoadKg = 9.2, .sampleSeriesData = series};
        EXPECT_EQ(session.peakNeckLoadKg(), 9.2);
        for (const LocaleFormat& locale : {metric, us}) {
            EXPECT_EQ(session.estimatedLoadText(locale), session.averageLoadText(locale));
            EXPECT_EQ(session.addedLoadText(locale), session.averageAddedLoadText(locale));
        }
    }
}
