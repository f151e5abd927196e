/*
 * Checks the fixed list of stretches, the lookup that turns an arbitrary index into one of them,
 * and the countdown of a running stretch. The countdown is a function of the start, the duration
 * and the time passed in, so the tests need no timer.
 */
#include "app/model/GuidedStretch.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;

TEST(Stretch, CatalogueOrderAndTexts)
{
    const QList<Stretch>& catalog = Stretch::catalog();
    // Fatal, since the loop indexes expected by the catalogue's size and a later check reads entry
    // 4.
    ASSERT_EQ(catalog.size(), 5);
    const std::pair<const char*, qint64> expected[] = {
        {"chin-tuck", 30},
        {"shoulder-rolls", 25},
        {"horizon-gaze", 20},
        {"chest-opener", 35},
        {"neck-release", 40},
    };
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(catalog[i].id, QString::fromUtf8(expected[i].first));
        EXPECT_EQ(catalog[i].durationSeconds, expected[i].second);
        EXPECT_EQ(catalog[i].instructions.size(), 3);
    }
    EXPECT_EQ(catalog[4].instructions[1],
        QString::fromUtf8("Let the weight of your head do the work \xE2\x80\x94 no pulling."));
}

TEST(GuidedStretch, StretchAtWrapsBothWays)
{
    // The index is taken modulo 5 with a result that is never negative: -1 gives 4. The smallest
    // qint64 ends in 8, so its remainder is -3, which wraps to 2; the largest ends in 7 and also
    // gives 2.
    const std::pair<qint64, const char*> rows[] = {
        {0, "chin-tuck"},
        {4, "neck-release"},
        {5, "chin-tuck"},
        {7, "horizon-gaze"},
        {-1, "neck-release"},
        {std::numeric_limits<qint64>::min(), "horizon-gaze"},
        {std::numeric_limits<qint64>::max(), "horizon-gaze"},
    };
    for (const auto& [index, id] : rows) {
        SCOPED_TRACE(index);
        EXPECT_EQ(GuidedStretch::stretchAt(index).id, QString::fromUtf8(id));
    }
}

TEST(GuidedStretch, RemainingSecondsCountsDownInWholeSeconds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Date start{1000.0};
    struct Row {
        const char* name;
        qint64 duration;
        Date startedAt;
        double secondsLater;
        qint64 expected;
    };
    // Elapsed time is rounded down and not allowed below zero: 0.9 s still shows 30. Durations
    // below 1 count as 1. Huge or infinite values need a bound before they become integers,
    // because an out-of-range conversion is undefined. A start that is not a number counts as no
    // time elapsed.
    const Row rows[] = {
        {"just started", 30, start, 0.0, 30},
        {"under a second", 30, start, 0.9, 30},
        {"one second", 30, start, 1.0, 29},
        {"at the end", 30, start, 30.0, 0},
        {"long past", 30, start, 3600.0, 0},
        {"clock set back", 30, start, -10.0, 30},
        {"zero duration", 0, start, 0.5, 1},
        {"negative duration", -5, start, 0.0, 1},
        {"huge elapsed", 30, start, 1e300, 0},
        {"infinite elapsed", 30, start, inf, 0},
        {"start not a number", 30, Date{nan}, 5.0, 30},
        {"largest duration", std::numeric_limits<qint64>::max(), start, 2.5, std::numeric_limits<qint64>::max() - 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const GuidedStretch guided{
            Stretch{.id = QStringLiteral("x"), .title = {}, .durationSeconds = row.duration}, row.startedAt};
        EXPECT_EQ(guided.remainingSeconds(start.addingSeconds(row.secondsLater)), row.expected);
    }
}
