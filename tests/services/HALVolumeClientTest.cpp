/*
 * Runs the real volume client, worker thread included, against an in-memory backend. The test
 * thread sets up devices, delays and hangs in the backend; the client calls it from its worker and
 * answers through the test's event loop. The fixture's helpers turn an asynchronous call into a
 * plain return value, while other tests leave calls outstanding to check order, time limits and
 * cleanup. The backend's mutex guards the state both threads touch, and the list of writes shows
 * which calls really reached it.
 */
#include "app/services/HALVolumeClient.h"
#include "tests/support/AnswerOf.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace stelvane;
using stelvane::test::answerOf;
using namespace std::chrono_literals;

namespace {

using Write = std::pair<AudioDeviceId, float>;

// Devices in memory. Called from the client's worker thread, inspected from the test's.
class FakeVolumeBackend : public OutputVolumeBackend {
public:
    struct Device {
        QString uid;
        float volume = 1.0F;
        bool settable = true;
    };

    void add(AudioDeviceId id, Device device)
    {
        std::lock_guard lock(m_mutex);
        m_devices[id] = std::move(device);
    }

    void setDefault(std::optional<AudioDeviceId> id)
    {
        std::lock_guard lock(m_mutex);
        m_default = id;
    }

    // Every write asked for, also those that failed.
    std::vector<Write> takeWrites()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_writes, {});
    }

    // Until release(), each call hangs like a stuck server, for at most `limit`.
    void hold(std::chrono::milliseconds limit)
    {
        std::lock_guard lock(m_mutex);
        // Applies to calls entering from now on; each one waits up to the limit on its own and
        // then goes ahead without release().
        m_holding = true;
        m_holdLimit = limit;
    }

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        m_released.notify_all();
    }

    void slowWrites(std::chrono::milliseconds delay)
    {
        std::lock_guard lock(m_mutex);
        m_writeDelay = delay;
    }

    float maximumVolume() const override { return 1.5F; }

    std::optional<AudioDeviceId> defaultOutputDevice() override
    {
        auto lock = enter();
        return m_default;
    }

    std::optional<QString> deviceUID(AudioDeviceId id) override
    {
        auto lock = enter();
        const auto found = m_devices.find(id);
        return found == m_devices.end() ? std::nullopt : std::optional(found->second.uid);
    }

    std::optional<AudioDeviceId> device(const QString& uid) override
    {
        auto lock = enter();
        for (const auto& [id, device] : m_devices) {
            // Matches plainly, so an empty UID would find device 2, which has an empty one. A
            // client that passed it on would get a device back.
            if (device.uid == uid) {
                return id;
            }
        }
        return std::nullopt;
    }

    std::optional<float> volume(AudioDeviceId id) override
    {
        auto lock = enter();
        const auto found = m_devices.find(id);
        return found == m_devices.end() ? std::nullopt : std::optional(found->second.volume);
    }

    bool isVolumeSettable(AudioDeviceId id) override
    {
        auto lock = enter();
        const auto found = m_devices.find(id);
        return found != m_devices.end() && found->second.settable;
    }

    bool setVolume(AudioDeviceId id, float level) override
    {
        auto lock = enter();
        // Sleeps with the mutex held, so the test's takeWrites() also waits until the write is
        // through.
        if (m_writeDelay > 0ms) {
            std::this_thread::sleep_for(m_writeDelay);
        }
        m_writes.emplace_back(id, level);
        const auto found = m_devices.find(id);
        if (found == m_devices.end() || !found->second.settable) {
            return false;
        }
        found->second.volume = level;
        return true;
    }

private:
    // Each call from the client but maximumVolume() passes through here and keeps the returned
    // lock until it ends. The wait gives up the mutex while held, which lets release() and the
    // inspecting test in; with no hold it returns at once, even with a limit of zero.
    std::unique_lock<std::mutex> enter()
    {
        EXPECT_NE(QThread::currentThread(), qApp->thread()) << "the backend is for the worker thread";
        std::unique_lock lock(m_mutex);
        m_released.wait_for(lock, m_holdLimit, [this] { return !m_holding; });
        return lock;
    }

    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    std::chrono::milliseconds m_holdLimit{0};
    std::chrono::milliseconds m_writeDelay{0};
    std::map<AudioDeviceId, Device> m_devices;
    std::optional<AudioDeviceId> m_default;
    std::vector<Write> m_writes;
};

class HALVolumeClientTest : public ::testing::Test {
protected:
    // One device for each case: 1 can be dimmed, 2 has no usable UID, 3 has a fixed level. The
    // client already exists at this point, since member initializers run before this body.
    HALVolumeClientTest()
    {
        backend.add(1, {QStringLiteral("speakers"), 0.8F, true});
        backend.add(2, {QString(), 0.5F, true});
        backend.add(3, {QStringLiteral("hdmi"), 1.0F, false});
        backend.setDefault(1);
    }

    // No answer at all and an answer of nullopt look alike in the result: value_or() folds the
    // outer optional into the inner one.
    std::optional<AudioDeviceId> dimmable()
    {
        return answerOf<std::optional<AudioDeviceId>>([&](QObject* c, auto reply) {
            client->dimmableOutputDevice(c, reply);
        }).value_or(std::nullopt);
    }

    std::optional<float> volumeOf(AudioDeviceId device)
    {
        return answerOf<std::optional<float>>([&](QObject* c, auto reply) {
            client->volume(device, c, reply);
        }).value_or(std::nullopt);
    }

    std::optional<QString> uidOf(AudioDeviceId device)
    {
        return answerOf<std::optional<QString>>([&](QObject* c, auto reply) {
            client->deviceUID(device, c, reply);
        }).value_or(std::nullopt);
    }

    std::optional<AudioDeviceId> deviceFor(const QString& uid)
    {
        return answerOf<std::optional<AudioDeviceId>>([&](QObject* c, auto reply) {
            client->device(uid, c, reply);
        }).value_or(std::nullopt);
    }

    bool write(AudioDeviceId device, float level)
    {
        return answerOf<bool>([&](QObject* c, auto reply) {
            client->setVolume(device, level, c, reply);
        }).value_or(false);
    }

    // Declared before the client so that it is destroyed after it: the client's worker may still
    // be inside a backend call.
    FakeVolumeBackend backend;
    std::unique_ptr<HALVolumeClient> client = std::make_unique<HALVolumeClient>(backend, 300ms);
};

} // namespace

TEST_F(HALVolumeClientTest, FindsDevicesAndTheirUIDs)
{
    EXPECT_EQ(dimmable(), AudioDeviceId{1});
    EXPECT_EQ(volumeOf(1), 0.8F);
    EXPECT_EQ(uidOf(1), QStringLiteral("speakers"));
    EXPECT_EQ(uidOf(2), std::nullopt) << "an empty UID is no UID";
    EXPECT_EQ(deviceFor(QStringLiteral("speakers")), AudioDeviceId{1});
    EXPECT_EQ(deviceFor(QStringLiteral("gone")), std::nullopt);
    // The backend would answer device 2 here, so nullopt shows that the client itself turns an
    // empty UID away.
    EXPECT_EQ(deviceFor(QString()), std::nullopt);

    backend.setDefault(3);
    EXPECT_EQ(dimmable(), std::nullopt) << "a fixed-level output cannot be dimmed";
    backend.setDefault(std::nullopt);
    EXPECT_EQ(dimmable(), std::nullopt);
}

TEST_F(HALVolumeClientTest, WritesClampTheLevelToTheBackendsRangeAndRefuseNonFiniteOnes)
{
    struct Row {
        const char* name;
        float level;
        std::optional<float> written;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // The upper bound is the backend's 1.5, not 1.0: 1.3 passes unchanged and 1.8 becomes 1.5.
    // Non-finite levels must not reach the backend at all, so their expected list is empty.
    const Row rows[] = {
        {"in range", 0.35F, 0.35F},
        {"boosted above normal", 1.3F, 1.3F},
        {"above the maximum", 1.8F, 1.5F},
        {"below silent", -0.2F, 0.0F},
        {"not a number", std::nanf(""), std::nullopt},
        {"plus infinity", infinity, std::nullopt},
        {"minus infinity", -infinity, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Write> expected = row.written ? std::vector<Write>{{1, *row.written}} : std::vector<Write>{};

        EXPECT_EQ(write(1, row.level), row.written.has_value());
        EXPECT_EQ(backend.takeWrites(), expected);

        EXPECT_EQ(client->setVolumeSync(1, row.level), row.written.has_value());
        EXPECT_EQ(backend.takeWrites(), expected);
    }
}

TEST_F(HALVolumeClientTest, OnlyTheSynchronousWriteAsksWhetherTheVolumeCanBeSet)
{
    EXPECT_FALSE(client->setVolumeSync(3, 0.5F));
    EXPECT_EQ(backend.takeWrites(), std::vector<Write>{});

    // Here the backend is asked and does the refusing, which leaves the attempt in its list.
    EXPECT_FALSE(write(3, 0.5F));
    EXPECT_EQ(backend.takeWrites(), (std::vector<Write>{{3, 0.5F}}));
}

TEST_F(HALVolumeClientTest, DeviceVolumeSyncFindsConnectedDevicesOnly)
{
    EXPECT_EQ(client->deviceVolumeSync(QStringLiteral("speakers")), (DeviceVolume{1, 0.8F}));
    EXPECT_EQ(client->deviceVolumeSync(QStringLiteral("unplugged")), std::nullopt);
    EXPECT_EQ(client->deviceVolumeSync(QString()), std::nullopt);
    EXPECT_EQ(backend.takeWrites(), std::vector<Write>{});
}

TEST_F(HALVolumeClientTest, EveryCallRunsInOneQueueInCallOrder)
{
    // Long enough for the read or the second write to get ahead if they didn't share the queue,
    // yet short of the client's 300 ms: two slow writes take about 40 ms.
    backend.slowWrites(20ms);
    QObject context;
    std::vector<QString> answers;
    std::optional<float> readBetween;
    client->setVolume(1, 0.3F, &context, [&](bool) { answers.push_back(QStringLiteral("first write")); });
    client->volume(1, &context, [&](std::optional<float> volume) {
        answers.push_back(QStringLiteral("read"));
        readBetween = volume;
    });

    EXPECT_TRUE(client->setVolumeSync(1, 0.6F)) << "waits behind the slow write";
    EXPECT_EQ(backend.takeWrites(), (std::vector<Write>{{1, 0.3F}, {1, 0.6F}}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(answers, (std::vector<QString>{QStringLiteral("first write"), QStringLiteral("read")}));
    // 0.3 can only come from between the writes: before them the volume was 0.8, after them 0.6.
    EXPECT_EQ(readBetween, 0.3F);
}

TEST_F(HALVolumeClientTest, SynchronousCallsGiveUpOnAStuckServer)
{
    // Held far longer than the guard below: only the client's own 300 ms limit passes it.
    backend.hold(120s);
    QObject context;
    bool stuckCallAnswered = false;
    // Occupies the worker, so the synchronous calls below have to queue behind it and run into
    // their limit.
    client->volume(1, &context, [&](std::optional<float>) { stuckCallAnswered = true; });

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(client->setVolumeSync(1, 0.2F));
    EXPECT_EQ(client->deviceVolumeSync(QStringLiteral("speakers")), std::nullopt);
    EXPECT_LT(waited.elapsed(), 30000);

    backend.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stuckCallAnswered; }, 30000));
    // This read is queued last. Had the timed-out write stayed in the queue, it would have run
    // first and left 0.2.
    EXPECT_EQ(volumeOf(1), 0.8F) << "the abandoned write never ran";
    EXPECT_EQ(backend.takeWrites(), std::vector<Write>{});
}

TEST_F(HALVolumeClientTest, AnswersForGoneContextsAreDropped)
{
    auto context = std::make_unique<QObject>();
    bool ran = false;
    client->volume(1, context.get(), [&](std::optional<float>) { ran = true; });
    context.reset();

    // Asked after the dropped call, so once this answer is in, the earlier one would have arrived
    // as well.
    EXPECT_EQ(volumeOf(1), 0.8F);
    EXPECT_FALSE(ran);
}

TEST_F(HALVolumeClientTest, DestroyingTheClientDropsQueuedCalls)
{
    // Nothing calls release() here: a call already in the backend goes on by itself after 200 ms,
    // which bounds how long destruction can wait for it.
    backend.hold(200ms);
    bool answered = false;
    QObject context;
    client->volume(1, &context, [&](std::optional<float>) { answered = true; });
    client->setVolume(1, 0.1F, &context, [&](bool) { answered = true; });

    QElapsedTimer waited;
    waited.start();
    client.reset();
    // A hang guard: the queued calls are dropped, not run.
    EXPECT_LT(waited.elapsed(), 30000);

    // Would deliver an answer that was posted before the client went away.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_EQ(backend.takeWrites(), std::vector<Write>{});
}
