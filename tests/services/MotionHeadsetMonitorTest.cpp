#include "app/services/MotionHeadsetMonitor.h"
#include "app/services/MotionManager.h"
#include "tests/services/FakeHeadphoneMotionService.h"
#include "tests/services/SampleCollector.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::FakeHeadphoneMotionService;
using test::settle;

// A tracker feed's headset: it comes and goes with the source's own calls, whether or not
// anybody claims motion.
class TrackerFeed final : public HeadphoneMotionService {
public:
    explicit TrackerFeed(FakeHeadphoneMotionService& calls)
        : m_calls(calls)
    {
    }
    MotionAuthorization authorizationStatus() const override { return m_calls.authorizationStatus(); }
    bool isDeviceMotionAvailable() const override { return m_calls.isDeviceMotionAvailable(); }
    HeadMotionOrigin origin() const override { return HeadMotionOrigin::tracker(4242); }
    void setDelegate(HeadphoneMotionDelegate* delegate) override { m_calls.setDelegate(delegate); }
    void startDeviceMotionUpdates(UpdateHandler handler) override { m_calls.startDeviceMotionUpdates(handler); }
    void stopDeviceMotionUpdates() override { m_calls.stopDeviceMotionUpdates(); }

private:
    FakeHeadphoneMotionService& m_calls;
};

class MotionHeadsetMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        monitor.setOnConnect([this] { calls.append(QStringLiteral("connect")); });
        monitor.setOnDisconnect([this] { calls.append(QStringLiteral("disconnect")); });
    }

    FakeHeadphoneMotionService feed;
    MotionManager motion{std::make_unique<TrackerFeed>(feed)};
    MotionHeadsetMonitor monitor{motion};
    QStringList calls;
};

TEST_F(MotionHeadsetMonitorTest, FollowsTheFeedWithoutAnyClaim)
{
    // A tracker already sending when the app starts is reported once, by start.
    feed.connectHeadset();
    settle();
    EXPECT_TRUE(motion.isDeviceConnected());
    EXPECT_FALSE(motion.isRunning());
    EXPECT_TRUE(calls.isEmpty()) << "nothing is reported before start";
    QSignalSpy changed(&monitor, &OutputDeviceObserving::isHeadphonesConnectedChanged);

    monitor.start();
    EXPECT_TRUE(monitor.isHeadphonesConnected());
    EXPECT_EQ(monitor.outputDeviceName(), QStringLiteral("Head tracker on 127.0.0.1:4242"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("connect")});

    // Silence and return, each once; a repeated call from the source is no change.
    feed.disconnectHeadset();
    feed.disconnectHeadset();
    settle();
    EXPECT_FALSE(monitor.isHeadphonesConnected());
    EXPECT_EQ(monitor.outputDeviceName(), std::nullopt);
    feed.connectHeadset();
    settle();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("connect"), QStringLiteral("disconnect"), QStringLiteral("connect")}));
    EXPECT_EQ(changed.count(), 3);

    // A second start only reads again; after stop nothing is followed.
    monitor.start();
    EXPECT_EQ(calls.size(), 3);
    monitor.stop();
    EXPECT_FALSE(monitor.isObserving());
    feed.disconnectHeadset();
    settle();
    EXPECT_TRUE(monitor.isHeadphonesConnected());
    EXPECT_EQ(calls.size(), 3);
    monitor.refresh();
    EXPECT_EQ(calls.last(), QStringLiteral("disconnect"));
}

} // namespace
} // namespace stelvane
