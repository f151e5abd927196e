#include "app/screen_models/ScreenModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace stelvane {
namespace {

// Counts its refreshes; each one shows a new value.
class CountingModel final : public ScreenModel {
public:
    using ScreenModel::queueRefresh;
    int refreshes = 0;
    int shown = 0;

    // Two writes in one operation, the first in a nested batch.
    void write(int first, int second)
    {
        Batch outer(*this);
        {
            Batch inner(*this);
            assign(shown, first);
        }
        assign(shown, second);
    }
    // One write whose changed() waits for the next turn.
    void writeLater(int value)
    {
        Batch batch(*this, Emit::nextTurn);
        assign(shown, value);
    }
    void refreshNow()
    {
        dropQueuedRefresh();
        refresh();
    }

protected:
    void refresh() override
    {
        ++refreshes;
        assign(shown, shown + 1);
    }
};

void runQueued()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

TEST(ScreenModelTest, aBurstOfRequestsGivesOneRefreshAndADirectRefreshStandsInForIt)
{
    CountingModel model;
    QSignalSpy changed(&model, &ScreenModel::changed);
    model.queueRefresh();
    model.queueRefresh();
    model.queueRefresh();
    EXPECT_TRUE(model.isRefreshQueued());
    EXPECT_EQ(model.refreshes, 0);
    runQueued();
    EXPECT_EQ(model.refreshes, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.isRefreshQueued());

    model.queueRefresh();
    model.refreshNow();
    runQueued();
    EXPECT_EQ(model.refreshes, 2);
}

TEST(ScreenModelTest, aModelGoneBeforeTheTurnIsNotRefreshed)
{
    auto model = std::make_unique<CountingModel>();
    model->queueRefresh();
    model.reset();
    runQueued(); // would touch freed memory (ASan) if the queued call outlived the model
}

TEST(ScreenModelTest, nestedBatchesEmitOnceAndOnlyForARealChange)
{
    CountingModel model;
    QSignalSpy changed(&model, &ScreenModel::changed);
    model.write(1, 2);
    EXPECT_EQ(changed.count(), 1);
    model.write(2, 2);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ScreenModelTest, aBurstOfNextTurnWritesEmitsOnceAndAnEarlierEmissionCoversIt)
{
    auto model = std::make_unique<CountingModel>();
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    for (int value = 1; value <= 5; ++value) {
        model->writeLater(value);
    }
    model->writeLater(5); // no change
    EXPECT_EQ(changed.count(), 0);
    runQueued();
    EXPECT_EQ(changed.count(), 1);
    runQueued();
    EXPECT_EQ(changed.count(), 1);

    model->writeLater(6);
    model->write(7, 8); // emits now, telling of 6 too
    runQueued();
    EXPECT_EQ(changed.count(), 2);

    model->writeLater(9);
    model.reset();
    runQueued(); // the queued emission must not outlive the model (ASan)
}

} // namespace
} // namespace stelvane
