#include "app/services/MotionManager.h"
#include "platform/motion/HeadMotionFeed.h"
#include "platform/motion/MotionRecording.h"
#include "platform/motion/ReplayMotionSource.h"
#include "platform/motion/UdpMotionSource.h"
#include "tests/platform/TrackerPackets.h"
#include "tests/platform/UdpFlood.h"
#include "tests/services/SampleCollector.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WrongKindFiles.h"

#include <QFile>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>

namespace stelvane {
namespace {

using namespace std::chrono_literals;
using test::posePacket;
using test::SampleCollector;
using test::settle;

constexpr double degree = std::numbers::pi / 180.0;

std::vector<DeviceMotion> readRecording(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<DeviceMotion> readings;
    while (!file.atEnd()) {
        const auto parsed = parseRecordingLine(file.readLine());
        EXPECT_TRUE(parsed.has_value());
        if (parsed && parsed->has_value()) {
            readings.push_back(**parsed);
        }
    }
    return readings;
}

QString writeFile(const QTemporaryDir& folder, const QByteArray& text)
{
    const QString path = folder.filePath(QStringLiteral("recording.txt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// A replay plays from the feed's start; a claim made at once sees every reading, as the first
// look at what nobody heard comes only after `idleCheck`.
constexpr auto idleCheck = 10s;

MotionManager replayManager(const QString& path, double speed, bool loop = false)
{
    return MotionManager(
        std::make_unique<HeadMotionFeed>(std::make_unique<ReplayMotionSource>(path, speed, loop, idleCheck)));
}

// Long enough for the UDP feed's silence limit to pass on a loaded machine.
bool waitForAvailability(const MotionManager& manager, MotionAvailability availability)
{
    return QTest::qWaitFor([&] { return manager.availability() == availability; }, 10000);
}

TEST(ReplayFeedTest, PlaysTheFixtureThroughTheManager)
{
    const QString path = QStringLiteral(STELVANE_TEST_DATA "/motion-dips.txt");
    const std::vector<DeviceMotion> recorded = readRecording(path);
    ASSERT_EQ(recorded.size(), 700u);

    MotionManager manager = replayManager(path, 200.0);
    SampleCollector consumer(manager.samples());
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(consumer.waitFor(recorded.size()));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        ASSERT_EQ(consumer.samples[i], MotionManager::sampleFromReading(recorded[i])) << "reading " << i;
    }

    // Played out: the headset is gone, the claim is still held.
    ASSERT_TRUE(waitForAvailability(manager, MotionAvailability::noDevice));
    EXPECT_FALSE(manager.isDeviceConnected());
    EXPECT_TRUE(manager.isRunning());
    EXPECT_FALSE(manager.latestSample().has_value());

    // The recording does what its name says: two spells of 20 s or more past 25 degrees down.
    std::vector<double> spells;
    bool down = false;
    double downSince = 0.0;
    for (const PitchSample& sample : consumer.samples) {
        if (sample.pitch > 25 * degree && !down) {
            down = true;
            downSince = sample.timestamp;
        } else if (sample.pitch <= 25 * degree && down) {
            down = false;
            spells.push_back(sample.timestamp - downSince);
        }
    }
    ASSERT_EQ(spells.size(), 2u);
    EXPECT_GE(spells[0], 20.0);
    EXPECT_GE(spells[1], 20.0);
    manager.stop();
}

TEST(ReplayFeedTest, KeepsTheRecordedPaceAndSkipsBrokenLines)
{
    QTemporaryDir folder;
    QByteArray text = "# five readings a tenth of a second apart\n";
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            // A reading whose time would hold the playback up for days.
            text += "0.9 0 0 0 0 -1 1000050.1\n";
        }
        text += formatRecordingLine(
            DeviceMotion{.attitude = {.pitch = -0.1 * i}, .gravity = {0, 0, -1}, .timestamp = 50.0 + 0.1 * i});
        text += "0 0 0 0 0 -1\n";
    }
    text += "0 0 0 0 0 -1 " + QByteArray(2000, '9') + "\n";
    const test::LogCapture log;
    // The pace counts from the feed's start, which comes with the manager.
    const auto startedAt = std::chrono::steady_clock::now();
    MotionManager manager = replayManager(writeFile(folder, text), 1.0);
    SampleCollector consumer(manager.samples());
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(consumer.waitFor(5));
    EXPECT_GE(std::chrono::steady_clock::now() - startedAt, 400ms);
    EXPECT_DOUBLE_EQ(consumer.samples[4].pitch, 0.4);
    ASSERT_TRUE(waitForAvailability(manager, MotionAvailability::noDevice));
    EXPECT_EQ(consumer.samples.size(), 5u);
    EXPECT_TRUE(log.contains(QStringLiteral("its time is 1000000 s after the reading before, more than 3600 s")));
    manager.stop();
}

TEST(ReplayFeedTest, PlaysFromTheFeedsStartWhetherOrNotAnybodyListens)
{
    // Forty readings 50 ms apart; nobody listens at first, and the replay is connected anyway.
    QTemporaryDir folder;
    QByteArray text;
    for (int i = 0; i < 40; ++i) {
        text += formatRecordingLine(DeviceMotion{.attitude = {}, .gravity = {0, 0, -1}, .timestamp = 0.05 * i});
    }
    MotionManager manager(std::make_unique<HeadMotionFeed>(
        std::make_unique<ReplayMotionSource>(writeFile(folder, text), 1.0, false, 100ms)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isDeviceConnected(); }, 5000));
    EXPECT_EQ(manager.availability(), MotionAvailability::available);
    SampleCollector consumer(manager.samples());
    QTest::qWait(300);

    // Joins the recording where it is: what played meanwhile is not heard, and it does not
    // start again from the top.
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isDeviceConnected(); }, 10000));
    manager.stop();
    ASSERT_FALSE(consumer.samples.empty());
    EXPECT_LT(consumer.samples.size(), 40u);
    EXPECT_GT(consumer.samples.front().timestamp, 0.0);
    EXPECT_NEAR(consumer.samples.back().timestamp, 1.95, 1e-9);
    for (std::size_t i = 1; i < consumer.samples.size(); ++i) {
        EXPECT_NEAR(consumer.samples[i].timestamp - consumer.samples[i - 1].timestamp, 0.05, 1e-9) << "reading " << i;
    }
}

TEST(ReplayFeedTest, ALoopKeepsTheTimestampsRising)
{
    QTemporaryDir folder;
    const QByteArray text = "# two readings\n"
        + formatRecordingLine(DeviceMotion{.attitude = {.pitch = 0.1}, .gravity = {0, 0, -1}, .timestamp = 5.0})
        + formatRecordingLine(DeviceMotion{.attitude = {.pitch = 0.2}, .gravity = {0, 0, -1}, .timestamp = 5.5});
    MotionManager manager = replayManager(writeFile(folder, text), 100.0, true);
    SampleCollector consumer(manager.samples());
    ASSERT_TRUE(manager.start());
    // The loop runs on, so more than six may have come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return consumer.samples.size() >= 6; }, 5000));
    // Each pass is offset by the span (0.5 s) and one step (0.5 s).
    const double expected[] = {5.0, 5.5, 6.0, 6.5, 7.0, 7.5};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_DOUBLE_EQ(consumer.samples[i].timestamp, expected[i]) << "reading " << i;
        EXPECT_DOUBLE_EQ(consumer.samples[i].pitch, -(i % 2 == 0 ? 0.1 : 0.2)) << "reading " << i;
    }
    EXPECT_EQ(manager.availability(), MotionAvailability::available);
    manager.stop();
}

TEST(ReplayFeedTest, ALoopOverNoReadingStops)
{
    for (const QByteArray& text : {QByteArray(), QByteArray("# a comment\nnot a reading\n")}) {
        SCOPED_TRACE(text.toStdString());
        QTemporaryDir folder;
        test::LogCapture log;
        MotionManager manager = replayManager(writeFile(folder, text), 1.0, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("no reading to loop over")); }, 10000));
        // The connect posted before that line arrives here; the feed lets go after it, from its
        // own thread, in its own time.
        settle();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.isDeviceConnected(); }, 10000));
    }
}

TEST(ReplayFeedTest, TheFeedEndsMidWait)
{
    QTemporaryDir folder;
    // One reading: the next pass is hours away at this pace, and a claim is held.
    const QByteArray text = formatRecordingLine(DeviceMotion{.attitude = {}, .gravity = {0, 0, -1}, .timestamp = 1.0});
    auto manager = std::make_unique<MotionManager>(
        std::make_unique<HeadMotionFeed>(std::make_unique<ReplayMotionSource>(writeFile(folder, text), 0.0001, true)));
    SampleCollector consumer(manager->samples());
    ASSERT_TRUE(manager->start());
    ASSERT_TRUE(consumer.waitFor(1));
    manager->stop();
    EXPECT_TRUE(manager->isDeviceConnected()) << "the loop still plays";
    manager.reset();
    EXPECT_EQ(consumer.samples.size(), 1u);
}

TEST(ReplayFeedTest, MissingRecordingIsUnsupportedAndSaysSo)
{
    const test::LogCapture log;
    MotionManager manager = replayManager(QStringLiteral("/nonexistent/recording.txt"), 1.0);
    EXPECT_EQ(manager.availability(), MotionAvailability::unsupported);
    EXPECT_FALSE(manager.start());
    EXPECT_FALSE(manager.isRunning());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !log.messagesIn("global.orrowin.stelvane.mac.motion", QtWarningMsg).isEmpty(); }, 10000));
}

// A recording that is not a regular file within the limit is turned away as one that cannot be
// read, at once: the feed never waits on a FIFO or plays a device.
TEST(ReplayFeedTest, ARecordingOfTheWrongKindIsUnsupported)
{
    for (const test::WrongKindFile& row : test::wrongKindFiles()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("recording.txt"));
        ASSERT_TRUE(row.make(path, ReplayMotionSource::maxRecordingSize));
        MotionManager manager = replayManager(path, 1.0);
        EXPECT_EQ(manager.availability(), MotionAvailability::unsupported);
        EXPECT_FALSE(manager.start());
    }
}

class UdpFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto source = std::make_unique<UdpMotionSource>(0, silenceLimit);
        ASSERT_TRUE(source->isAvailable());
        port = source->port();
        manager = std::make_unique<MotionManager>(std::make_unique<HeadMotionFeed>(std::move(source)));
        // Loopback datagrams never pass a proxy; looking one up would start a library thread.
        sender.setProxy(QNetworkProxy::NoProxy);
    }

    void send(const QByteArray& datagram)
    {
        ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress::LocalHost, port), datagram.size());
    }

    // Far above any stall between two sends on a loaded machine, which would end a burst early.
    static constexpr std::chrono::milliseconds silenceLimit{2000};
    quint16 port = 0;
    QUdpSocket sender;
    std::unique_ptr<MotionManager> manager;
};

double monotonicSecondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST_F(UdpFeedTest, DeliversGoodPacketsAndDropsTheRest)
{
    SampleCollector consumer(manager->samples());
    ASSERT_TRUE(manager->start());
    EXPECT_EQ(manager->availability(), MotionAvailability::noDevice);

    const double before = monotonicSecondsNow();
    const QByteArray lookingDown = posePacket(5.0, -30.0, 0.0);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    send(lookingDown);
    send(lookingDown.first(47));
    send(lookingDown + '\0');
    send(test::trackerPacket({0, 0, 0, 0, nan, 0}));
    send(QByteArray());
    send(posePacket(0.0, 10.0, 0.0));
    // Stamped at the last send: waiting for delivery below may oversleep by several ms.
    const auto lastSent = std::chrono::steady_clock::now();
    ASSERT_TRUE(consumer.waitFor(2));
    const double after = monotonicSecondsNow();

    EXPECT_NEAR(consumer.samples[0].pitch, 30 * degree, 1e-12);
    EXPECT_NEAR(consumer.samples[0].yaw, 5 * degree, 1e-12);
    EXPECT_NEAR(consumer.samples[0].gravityY, 0.5, 1e-12);
    EXPECT_NEAR(consumer.samples[1].pitch, -10 * degree, 1e-12);
    EXPECT_GE(consumer.samples[0].timestamp, before);
    EXPECT_LE(consumer.samples[0].timestamp, consumer.samples[1].timestamp);
    EXPECT_LE(consumer.samples[1].timestamp, after);
    EXPECT_EQ(manager->availability(), MotionAvailability::available);

    // Silence: the tracker counts as gone, though motion still runs and comes back with it.
    ASSERT_TRUE(waitForAvailability(*manager, MotionAvailability::noDevice));
    EXPECT_GE(std::chrono::steady_clock::now() - lastSent, silenceLimit - 20ms);
    EXPECT_EQ(consumer.samples.size(), 2u);
    EXPECT_TRUE(manager->isRunning());
    send(lookingDown);
    ASSERT_TRUE(consumer.waitFor(3));
    ASSERT_TRUE(waitForAvailability(*manager, MotionAvailability::available));
    manager->stop();
}

TEST_F(UdpFeedTest, ATrackerIsFollowedWhileNobodyListens)
{
    SampleCollector consumer(manager->samples());
    send(posePacket(0.0, -30.0, 0.0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->isDeviceConnected(); }, 5000));
    EXPECT_EQ(manager->availability(), MotionAvailability::available);
    EXPECT_FALSE(manager->isRunning());

    // A tracker that keeps sending for longer than the silence limit stays connected, though
    // its packets are only looked at now and then; none of them reaches a stream.
    const auto sendingUntil = std::chrono::steady_clock::now() + silenceLimit + 500ms;
    while (std::chrono::steady_clock::now() < sendingUntil) {
        send(posePacket(0.0, -30.0, 0.0));
        QTest::qWait(100);
        ASSERT_TRUE(manager->isDeviceConnected());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->isDeviceConnected(); }, 10000));
    EXPECT_EQ(manager->availability(), MotionAvailability::noDevice);
    settle();
    EXPECT_TRUE(consumer.samples.empty());
}

TEST_F(UdpFeedTest, ListensOnLoopbackOnly)
{
    // Another loopback address can take the same port, so ours is bound to 127.0.0.1 alone.
    QUdpSocket other;
    other.setProxy(QNetworkProxy::NoProxy);
    EXPECT_TRUE(other.bind(QHostAddress(QStringLiteral("127.0.0.2")), port));

    MotionManager second(std::make_unique<HeadMotionFeed>(std::make_unique<UdpMotionSource>(port)));
    EXPECT_EQ(second.availability(), MotionAvailability::unsupported);
    EXPECT_FALSE(second.start());
}

TEST(UdpBusyPortTest, APortAnotherProgramHeldIsTakenOnceFreedWithoutARestart)
{
    const struct {
        const char* name;
        std::chrono::milliseconds bindRetry;
        // Asked to try again, as "Check again" and "Try Again" do, instead of waiting its turn.
        bool asked;
    } rows[] = {
        {"at once when asked", std::chrono::hours(1), true},
        {"on its own every few seconds", 100ms, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QUdpSocket holder;
        holder.setProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
        const quint16 port = holder.localPort();
        test::LogCapture log;
        MotionManager manager(std::make_unique<HeadMotionFeed>(std::make_unique<UdpMotionSource>(
            port, UdpMotionSource::defaultSilenceLimit, UdpMotionSource::defaultIdleCheck, row.bindRetry)));
        EXPECT_EQ(manager.origin(), HeadMotionOrigin::tracker(port));
        EXPECT_EQ(manager.availability(), MotionAvailability::unsupported);
        EXPECT_FALSE(manager.start());
        // Still held through a few turns: still unusable, and said once.
        QTest::qWait(350);
        manager.refreshAvailability();
        QTest::qWait(50);
        EXPECT_EQ(manager.availability(), MotionAvailability::unsupported);
        EXPECT_EQ(log.messagesIn("global.orrowin.stelvane.mac.motion", QtWarningMsg).size(), 1)
            << log.messages().join(u'\n').toStdString();

        holder.close();
        if (row.asked) {
            manager.refreshAvailability();
        }
        ASSERT_TRUE(waitForAvailability(manager, MotionAvailability::noDevice));
        SampleCollector consumer(manager.samples());
        ASSERT_TRUE(manager.start());
        QUdpSocket sender;
        sender.setProxy(QNetworkProxy::NoProxy);
        const QByteArray packet = posePacket(0.0, -20.0, 0.0);
        ASSERT_EQ(sender.writeDatagram(packet, QHostAddress::LocalHost, port), packet.size());
        ASSERT_TRUE(consumer.waitFor(1));
        EXPECT_TRUE(manager.isDeviceConnected());
        EXPECT_EQ(manager.availability(), MotionAvailability::available);
        manager.stop();
    }
}

TEST_F(UdpFeedTest, AFloodHoldsUpNeitherStopNorMemoryNorTheLog)
{
    // The main thread is busy throughout: nothing takes the samples.
    const auto stream = manager->samples();
    const SampleContinuation& waiting = *stream->continuation();
    test::LogCapture log;
    ASSERT_TRUE(manager->start());
    std::optional<test::UdpFlood> good(std::in_place, port, posePacket(0.0, -10.0, 0.0));
    std::optional<test::UdpFlood> malformed(std::in_place, port, posePacket(0.0, -10.0, 0.0).first(47));

    // Waits on the feed's own progress, without an event loop, until both floods have reached
    // it: a loaded machine may run one sender long before the other.
    const QString droppedPackets = QStringLiteral("head-tracker packets");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (
        (waiting.droppedCount() == 0 || !log.contains(droppedPackets)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_GT(waiting.droppedCount(), 0u) << "the flood never filled the stream";
    ASSERT_TRUE(log.contains(droppedPackets)) << "no malformed packet reached the feed";
    EXPECT_LE(waiting.waitingCount(), SampleContinuation::capacity);

    // How quickly it stops is measured in bench/; here only a hang fails.
    const auto stopping = std::chrono::steady_clock::now();
    manager->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 30s);
    EXPECT_FALSE(manager->isRunning());
    EXPECT_LE(waiting.waitingCount(), SampleContinuation::capacity);

    good.reset();
    malformed.reset();
    settle();
    // Listening, connected, the first and the last count of dropped packets, the consumer's
    // drop: a handful of lines, not one per packet.
    const QStringList lines = log.messagesIn("global.orrowin.stelvane.mac.motion");
    EXPECT_LE(lines.size(), 8) << lines.join(u'\n').toStdString();
}

TEST_F(UdpFeedTest, PacketsFromWhileStoppedAreDiscarded)
{
    SampleCollector consumer(manager->samples());
    send(posePacket(0.0, 45.0, 0.0));
    ASSERT_TRUE(manager->start());
    send(posePacket(0.0, -20.0, 0.0));
    ASSERT_TRUE(consumer.waitFor(1));
    EXPECT_NEAR(consumer.samples[0].pitch, 20 * degree, 1e-12);
    manager->stop();
}

} // namespace
} // namespace stelvane
