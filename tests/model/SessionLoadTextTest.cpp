/*
 * Checks the rounded neck load texts of a session in the units of a locale. The load shown is the
 * highest in the sample series, or the stored average when there are no samples, and the added
 * load is what lies above neutral.
 */
#include "app/foundation/LocaleFormat.h"
#include "app/model/PostureSession.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Samples are 5 s apart, starting at 5. A load that is not finite has to come in through
// averageKg, since the series would refuse to encode and value() would throw.
PostureSession withLoads(std::initializer_list<double> loads, double averageKg = 5.4)
{
    QList<SessionSample> series;
    double elapsed = 0;
    for (const double load : loads) {
        series.append(SessionSample{elapsed += 5, 10, load});
    }
    return PostureSession{
        .averageNeckLoadKg = averageKg, .sampleSeriesData = SessionSample::encodeSeries(series).value()};
}

} // namespace

TEST(PostureSession, LoadTextsTakeThePeakOfTheSeriesOrTheAverage)
{
    const QString dash = QStringLiteral("\u2014");
    struct Row {
        const char* name;
        PostureSession session;
        const char* locale;
        QString estimated;
        QString added;
    };
    // With neutral at 5.4 kg, 12.3 adds 6.9, shown as 7 kg or 15 lb. The average of 20.0 in the
    // first row must not show up. A load of 4.0 would add -1.4, which is held at 0.
    const Row rows[] = {
        {"peak of the series", withLoads({6.0, 12.3, 9.0}, 20.0), "en_GB", QStringLiteral("~12 kg est."),
            QStringLiteral("+~7 kg")},
        {"peak in pounds", withLoads({6.0, 12.3, 9.0}), "en_US", QStringLiteral("~27 lb est."),
            QStringLiteral("+~15 lb")},
        {"no series: the average", withLoads({}, 8.0), "de_DE", QStringLiteral("~8 kg est."), QStringLiteral("+~3 kg")},
        {"below neutral adds nothing", withLoads({}, 4.0), "en_GB", QStringLiteral("~4 kg est."),
            QStringLiteral("+~0 kg")},
        // An unknown load adds an unknown amount, never a measured zero.
        {"not a number", withLoads({}, notANumber), "en_GB", dash, dash},
        {"infinite", withLoads({}, infinity), "en_GB", dash, dash},
        {"minus infinity", withLoads({}, -infinity), "en_GB", dash, dash},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LocaleFormat locale{QLocale(QString::fromLatin1(row.locale))};
        EXPECT_EQ(row.session.estimatedLoadText(locale), row.estimated);
        EXPECT_EQ(row.session.addedLoadText(locale), row.added);
    }
}
