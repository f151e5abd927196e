/*
 * Checks that the trend model and the chart drawn from it catch up with the store through each of
 * the container's refresh callers. Sessions are written past the models, so a caller that failed
 * to refresh would leave the old figures standing.
 */
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/screens/history/PostureTrendChart.h"
#include "app/screens/history/TrendCard.h"
#include "app/ui_kit/TrendChartView.h"
#include "tests/shell/ContainerFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace stelvane {
namespace {

class TrendWiringTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        container = build();
        container->start();
        test::settle();
    }

    // An hour stored as another writer would leave it, with no revision to tell the models.
    void storeQuietly()
    {
        const PostureSession session{
            .startDate = start.addingSeconds(-3600.0), .endDate = start, .goodPostureDuration = 3600.0};
        store->mainContext().insert(session);
        EXPECT_TRUE(store->mainContext().save().has_value());
    }

    std::unique_ptr<AppContainer> container;
};

TEST_F(TrendWiringTest, EachCallerOfTheRefreshShowsWhatTheStoreHolds)
{
    PostureTrendChart chart(container->kit(), container->clock(), container->trend());
    EXPECT_EQ(chart.card().trackedDaysText(), QStringLiteral("0 of 30 days tracked"));

    // Every round stores the same hour again, so the busiest day grows by 60 minutes a time: 60
    // after the first caller, 120 after the second. The chart, built before the first of them,
    // still counts a single tracked day at the end.
    double minutes = 0.0;
    for (const test::RefreshCaller& row : test::refreshCallers()) {
        SCOPED_TRACE(row.name);
        storeQuietly();
        row.call(*container);
        minutes += 60.0;
        EXPECT_DOUBLE_EQ(container->trend().maxMonitoredMinutes(), minutes);
    }
    EXPECT_EQ(chart.card().trackedDaysText(), QStringLiteral("1 of 30 days tracked"));
    EXPECT_EQ(chart.card().chart().summary().valueText, QStringLiteral("100%"));
}

} // namespace
} // namespace stelvane
