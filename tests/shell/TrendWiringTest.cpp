#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/shell/TrendRangeText.h"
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
    TrendRangeText text(container->trend());
    EXPECT_TRUE(text.text().contains(QStringLiteral("0 of 30 days tracked"))) << text.text().toStdString();

    double minutes = 0.0;
    for (const test::RefreshCaller& row : test::refreshCallers()) {
        SCOPED_TRACE(row.name);
        storeQuietly();
        row.call(*container);
        minutes += 60.0;
        EXPECT_DOUBLE_EQ(container->trend().maxMonitoredMinutes(), minutes);
    }
    EXPECT_EQ(text.text(), TrendRangeText::textOf(container->trend()));
    EXPECT_TRUE(text.text().contains(QStringLiteral("1 of 30 days tracked\nAverage score 100\n")))
        << text.text().toStdString();
    EXPECT_TRUE(text.text().endsWith(QStringLiteral("Average time monitored 180 min"))) << text.text().toStdString();
}

} // namespace
} // namespace stelvane
