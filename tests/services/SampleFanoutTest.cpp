/*
 * Checks how SampleFanout passes samples to several streams that are read on the main thread.
 * openStream registers a stream's continuation with the fanout, and yield then queues a sample for
 * each registered stream. Handlers run later, when the event loop turns, so a test yields first,
 * then calls settle or qWaitFor, and looks at the results after that. Ending a stream takes it out
 * of the table, which the tests do between samples, from inside a handler, during yields on
 * another thread and after the fanout itself is gone.
 */
#include "app/services/SampleFanout.h"
#include "app/services/SampleStream.h"
#include "tests/services/SampleCollector.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace stelvane {
namespace {

using test::SampleCollector;
using test::settle;

// The timestamp doubles as the sample's identity: tests compare it to see which samples came and
// in what order.
PitchSample sampleAt(double timestamp)
{
    return PitchSample{.pitch = 0.1, .timestamp = timestamp};
}

// The fanout gets the continuation while the caller keeps the stream, so letting go of the
// returned pointer is what ends the registration.
std::unique_ptr<SampleStream> openStream(SampleFanout& fanout)
{
    auto stream = std::make_unique<SampleStream>();
    fanout.add(stream->continuation());
    return stream;
}

TEST(SampleFanoutTest, DroppedStreamLeavesTheTable)
{
    const auto fanout = std::make_shared<SampleFanout>();
    SampleCollector kept(openStream(*fanout));
    SampleCollector dropped(openStream(*fanout));
    EXPECT_EQ(fanout->streamCount(), 2u);

    fanout->yield(sampleAt(1.0));
    // Dropped before the event loop has turned, with the first sample still queued for it.
    dropped.drop();
    // The entry goes at once; no later yield is needed to notice that the stream ended.
    EXPECT_EQ(fanout->streamCount(), 1u);
    fanout->yield(sampleAt(2.0));
    ASSERT_TRUE(kept.waitFor(2));
    EXPECT_TRUE(dropped.samples.empty()) << "a sample waiting in a dropped stream is discarded";
}

TEST(SampleFanoutTest, SamplesWaitForTheHandler)
{
    const auto fanout = std::make_shared<SampleFanout>();
    auto stream = openStream(*fanout);
    fanout->yield(sampleAt(1.0));
    fanout->yield(sampleAt(2.0));
    // Gives the loop its chance while there is no handler; the samples must stay queued instead of
    // being thrown away.
    settle();

    std::vector<double> seen;
    stream->setHandler([&](const PitchSample& sample) { seen.push_back(sample.timestamp); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen, (std::vector<double>{1.0, 2.0}));
}

TEST(SampleFanoutTest, HandlerMayEndItsOwnStream)
{
    const auto fanout = std::make_shared<SampleFanout>();
    auto stream = openStream(*fanout);
    int calls = 0;
    stream->setHandler([&](const PitchSample&) {
        ++calls;
        // Destroys the stream whose delivery is running. It stands last because the handler's own
        // captures may go with it, and the two samples still queued must then be discarded,
        // leaving calls at 1.
        stream.reset();
    });
    for (int i = 0; i < 3; ++i) {
        fanout->yield(sampleAt(i));
    }
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fanout->streamCount(), 0u);
}

TEST(SampleFanoutTest, HandlerThatTurnsTheEventLoopSeesSamplesInOrder)
{
    // Samples 1 to 3 arrive as one batch. While handling 1 and again while handling 2, the
    // handler lets two newer samples in and turns the event loop until they could be
    // delivered: the rest of the batch in hand must still come first.
    const auto fanout = std::make_shared<SampleFanout>();
    auto stream = openStream(*fanout);
    std::vector<double> seen;
    double next = 4.0;
    int depth = 0;
    int deepest = 0;
    stream->setHandler([&](const PitchSample& sample) {
        seen.push_back(sample.timestamp);
        // Later samples return at once, which ends the nesting at two levels.
        if (sample.timestamp != 1.0 && sample.timestamp != 2.0) {
            return;
        }
        fanout->yield(sampleAt(next++));
        fanout->yield(sampleAt(next++));
        // On sample 1 this is 1 + 4 = 5, reached once 2 to 5 are in. On sample 2, handled inside
        // that wait, it is 2 + 4 = 6, reached with 3 to 6. Neither wait can end unless delivery
        // goes on while a handler is still running.
        const std::size_t wanted = seen.size() + 4;
        ++depth;
        deepest = std::max(deepest, depth);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() >= wanted; }, 5000));
        --depth;
    });
    for (double timestamp : {1.0, 2.0, 3.0}) {
        fanout->yield(sampleAt(timestamp));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 7; }, 5000));
    // One more turn after the seventh sample, so that a duplicate would show up in the comparison.
    settle();
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(deepest, 2) << "the second wait ran inside the first";
}

TEST(SampleFanoutTest, StreamsComeAndGoWhileAThreadYields)
{
    const auto fanout = std::make_shared<SampleFanout>();
    SampleCollector steady(openStream(*fanout));
    constexpr int count = 20000;
    std::atomic<bool> done = false;
    std::thread producer([&] {
        for (int i = 0; i < count; ++i) {
            fanout->yield(sampleAt(i));
        }
        done = true;
    });
    while (!done) {
        // Lives for one round of the loop, so registering and removing streams keeps racing with
        // yield on the producer thread.
        auto passing = openStream(*fanout);
        QCoreApplication::processEvents();
    }
    producer.join();

    // Everything arrives in order, but for what a consumer too far behind had to drop.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !steady.samples.empty() && steady.samples.back().timestamp == count - 1; }, 5000));
    // Each sample was either delivered or counted as dropped; none may vanish unnoticed in the
    // race.
    EXPECT_EQ(steady.samples.size() + steady.dropped(), std::size_t{count});
    EXPECT_TRUE(std::ranges::is_sorted(steady.samples, std::ranges::less{}, &PitchSample::timestamp));
    EXPECT_EQ(fanout->streamCount(), 1u);
}

TEST(SampleFanoutTest, AConsumerFarBehindKeepsTheNewestSamplesInOrderAndHearsOfTheDropOnce)
{
    constexpr std::size_t capacity = SampleContinuation::capacity;
    const auto fanout = std::make_shared<SampleFanout>();
    auto stream = openStream(*fanout);
    SampleCollector consumer(std::move(stream));

    // The main thread is busy: nothing is taken while three buffers' worth arrive.
    constexpr std::size_t sent = 3 * capacity + 5;
    for (std::size_t i = 0; i < sent; ++i) {
        fanout->yield(sampleAt(static_cast<double>(i)));
    }
    test::LogCapture log;
    settle();
    ASSERT_FALSE(consumer.samples.empty());
    EXPECT_LE(consumer.samples.size(), capacity);
    // Making room may discard several old samples at once, so the buffer can end below its
    // capacity, but not below three quarters of it.
    EXPECT_GE(consumer.samples.size(), capacity * 3 / 4);
    EXPECT_EQ(consumer.samples.size() + consumer.dropped(), sent);
    // What is kept is the newest, without a gap.
    for (std::size_t i = 0; i < consumer.samples.size(); ++i) {
        // With k samples kept, the first must be number sent - k and the rest follow one by one.
        ASSERT_EQ(consumer.samples[i].timestamp, static_cast<double>(sent - consumer.samples.size() + i));
    }

    // Caught up: the episode is reported once, with its count, and never again.
    for (int i = 0; i < 3; ++i) {
        fanout->yield(sampleAt(static_cast<double>(sent + static_cast<std::size_t>(i))));
        settle();
    }
    EXPECT_EQ(log.messages(),
        QStringList{
            QStringLiteral("A motion consumer fell behind; dropped its %1 oldest samples").arg(consumer.dropped())});
}

TEST(SampleFanoutTest, StreamOutlivesTheFanout)
{
    auto fanout = std::make_shared<SampleFanout>();
    SampleCollector consumer(openStream(*fanout));
    fanout->yield(sampleAt(1.0));
    fanout.reset();
    // The queued sample still arrives, so delivery must not depend on the fanout being alive.
    ASSERT_TRUE(consumer.waitFor(1));
    // Ending the stream now must cope with a table that no longer exists.
    consumer.drop();
}

} // namespace
} // namespace stelvane
