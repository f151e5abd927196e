/*
 * Drives one PulseConnection from both sides: through a device source into the headphone monitor,
 * and through a volume backend into its client, comparing results with what pactl set or shows.
 * The fixture's tests alter a shared server, so they hand back its default sink and volume
 * afterwards. The others bring their own conditions: a socket that does not exist, or a private
 * process that is frozen or restarted. QTest::qWaitFor keeps the Qt event loop turning and returns
 * once its condition holds, so the long deadlines cost time only on failure.
 */
#include "app/services/HALVolumeClient.h"
#include "app/services/HeadphoneDeviceMonitor.h"
#include "platform/pulse/PulseConnection.h"
#include "platform/pulse/PulseDeviceSource.h"
#include "platform/pulse/PulseVolumeBackend.h"
#include "tests/support/AnswerOf.h"
#include "tests/support/Environment.h"
#include "tests/support/SoundServer.h"
#include "tests/support/SpawnedProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

// The adapter against real sound servers: the private one of scripts/test-env (null sinks
// "speakers", the default, and bluetooth-tagged "bthp"), one of our own that we can freeze,
// and none at all.
using namespace stelvane;
using namespace std::chrono_literals;
using stelvane::test::answerOf;

namespace {

using Output = stelvane::test::PactlOutput;
using stelvane::test::pactl;
using stelvane::test::soundServerRuns;

// Tests here share one running server and change its state through pactl, so whatever a test
// alters must be undone in TearDown or the next test starts from the wrong default sink or volume.
class PulseServerTest : public ::testing::Test {
protected:
    void SetUp() override { STELVANE_REQUIRE_SERVICE(soundServerRuns(), "a PulseAudio server"); }

    void TearDown() override
    {
        // Empty unless addSink() succeeded. The default is set again after the unload, so it ends
        // on "speakers" whatever the server chose when the extra sink went away.
        if (!m_extraModule.isEmpty()) {
            pactl({QStringLiteral("unload-module"), m_extraModule});
        }
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")});
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("bthp"), QStringLiteral("100%")});
    }

    void addSink(const QString& name, const QString& description)
    {
        const Output loaded = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
            QStringLiteral("sink_name=") + name, QStringLiteral("sink_properties=device.description=") + description});
        ASSERT_EQ(loaded.exitCode, 0);
        // pactl prints the index of the loaded module, and unload-module takes that index. Only
        // one is remembered, so call addSink() at most once per test.
        m_extraModule = loaded.text.trimmed();
    }

    static void makeDefault(const QString& sink)
    {
        ASSERT_EQ(pactl({QStringLiteral("set-default-sink"), sink}).exitCode, 0);
    }

    // Volumes of the sink's channels in percent, as pactl shows them.
    static QStringList channelPercents(const QString& sink)
    {
        const QString text = pactl({QStringLiteral("get-sink-volume"), sink}).text;
        QStringList percents;
        static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
        // Only the first line of the output is scanned, and the capture leaves out the percent
        // sign: channels at 40% and 80% give "40" and "80", in channel order.
        for (auto match = percent.globalMatch(text.section(QLatin1Char('\n'), 0, 0)); match.hasNext();) {
            percents << match.next().captured(1);
        }
        return percents;
    }

private:
    QString m_extraModule;
};

} // namespace

TEST_F(PulseServerTest, MonitorSeesOneConnectOrDisconnectPerDefaultSinkFlip)
{
    PulseConnection connection;
    PulseDeviceSource source(connection);
    HeadphoneDeviceMonitor monitor(&source);
    int connects = 0;
    int disconnects = 0;
    monitor.setOnConnect([&] { ++connects; });
    monitor.setOnDisconnect([&] { ++disconnects; });
    monitor.start();
    // Waits for the first reading, so that the flips below start from the known state of
    // "speakers" as the default and no headphones.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.outputDeviceName() == QStringLiteral("Null Output"); }, 10000));
    EXPECT_FALSE(monitor.isHeadphonesConnected());

    struct Step {
        const char* sink;
        bool headphones;
        int connects;
        int disconnects;
    };
    // The counts are running totals: going to bthp and back twice ends at two connects and two
    // disconnects. A repeated notice for the same flip would push a total past its row.
    for (const Step& step : {Step{"bthp", true, 1, 0}, Step{"speakers", false, 1, 1}, Step{"bthp", true, 2, 1},
             Step{"speakers", false, 2, 2}}) {
        SCOPED_TRACE(step.sink);
        makeDefault(QString::fromUtf8(step.sink));
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.isHeadphonesConnected() == step.headphones; }, 10000));
        EXPECT_EQ(
            monitor.outputDeviceName(), step.headphones ? QStringLiteral("TestPhones") : QStringLiteral("Null Output"));
        EXPECT_EQ(connects, step.connects);
        EXPECT_EQ(disconnects, step.disconnects);
    }

    // Another speaker flips nothing; once its name shows, every earlier notice has been handled.
    addSink(QStringLiteral("desk"), QStringLiteral("Desk"));
    makeDefault(QStringLiteral("desk"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.outputDeviceName() == QStringLiteral("Desk"); }, 10000));
    EXPECT_EQ(connects, 2);
    EXPECT_EQ(disconnects, 2);
}

TEST_F(PulseServerTest, VolumeClientReadsAndWritesSinkVolumes)
{
    PulseConnection connection;
    PulseVolumeBackend backend(connection);
    HALVolumeClient client(backend);
    ASSERT_EQ(
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("bthp"), QStringLiteral("40%"), QStringLiteral("80%")})
            .exitCode,
        0);

    std::optional<DeviceVolume> phones;
    // The connection may not be up at the first call, so the read is repeated until it yields a
    // value. The predicate also stores the result, whose device id the later calls use.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (phones = client.deviceVolumeSync(QStringLiteral("bthp"))).has_value(); }, 10000));
    EXPECT_NEAR(phones->volume, 0.8F, 0.001F) << "the loudest channel";
    EXPECT_EQ(
        answerOf<std::optional<QString>>([&](QObject* c, auto reply) { client.deviceUID(phones->device, c, reply); }),
        std::optional<QString>(QStringLiteral("bthp")));

    // Setting the volume scales all channels so that the loudest meets the target: from 40/80, a
    // target of 50 multiplies by 0.5/0.8 and gives 25/50. The 0.3 below multiplies by 0.3/0.5 and
    // gives 15/30.
    EXPECT_TRUE(client.setVolumeSync(phones->device, 0.5F));
    EXPECT_EQ(channelPercents(QStringLiteral("bthp")), (QStringList{QStringLiteral("25"), QStringLiteral("50")}))
        << "the balance stays";

    EXPECT_EQ(answerOf<bool>([&](QObject* c, auto reply) { client.setVolume(phones->device, 0.3F, c, reply); }), true);
    EXPECT_EQ(channelPercents(QStringLiteral("bthp")), (QStringList{QStringLiteral("15"), QStringLiteral("30")}));
    const auto volume
        = answerOf<std::optional<float>>([&](QObject* c, auto reply) { client.volume(phones->device, c, reply); });
    // Two layers of optional: the outer one is empty if no answer came, the inner one if the
    // answer held no volume.
    ASSERT_TRUE(volume && *volume);
    EXPECT_NEAR(**volume, 0.3F, 0.001F);

    // With "speakers" as the default, the device offered for dimming must be that sink, not the
    // bluetooth one whose volume was just changed.
    const auto dimmable = answerOf<std::optional<AudioDeviceId>>(
        [&](QObject* c, auto reply) { client.dimmableOutputDevice(c, reply); });
    ASSERT_TRUE(dimmable && *dimmable);
    EXPECT_EQ(answerOf<std::optional<QString>>([&](QObject* c, auto reply) { client.deviceUID(**dimmable, c, reply); }),
        std::optional<QString>(QStringLiteral("speakers")));

    // The server itself would resolve @DEFAULT_SINK@ as an alias for the current default, so the
    // client must not let it pass as a device's own id.
    for (const QString& uid : {QStringLiteral("nosuch"), QStringLiteral("@DEFAULT_SINK@")}) {
        SCOPED_TRACE(uid.toStdString());
        EXPECT_EQ(client.deviceVolumeSync(uid), std::nullopt);
    }
}

TEST(PulseWithoutServer, ReportsNothingWithoutHanging)
{
    QTemporaryDir nowhere;
    // The fresh folder is empty, so the socket path cannot exist and connecting has nothing to
    // reach.
    PulseConnection connection(QStringLiteral("unix:") + nowhere.filePath(QStringLiteral("no-server")));
    PulseDeviceSource source(connection);
    HeadphoneDeviceMonitor monitor(&source);
    int calls = 0;
    monitor.setOnConnect([&] { ++calls; });
    monitor.setOnDisconnect([&] { ++calls; });
    QElapsedTimer waited;
    waited.start();

    monitor.start();
    // Answers come in request order, so once this one is in, the monitor's is too.
    const auto read = answerOf<std::optional<OutputDeviceFacts>>(
        [&](QObject* c, auto reply) { source.readDefaultOutput(c, reply); });
    // An answer must arrive even without a server; its content is then nullopt. The same split
    // applies to the dimmable device below.
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::nullopt);
    EXPECT_FALSE(monitor.isHeadphonesConnected());
    EXPECT_EQ(monitor.outputDeviceName(), std::nullopt);
    EXPECT_EQ(calls, 0);

    // Limits far above the guard below: an answer that waited on one would fail it.
    PulseVolumeBackend backend(connection, 60s);
    HALVolumeClient client(backend, 60s);
    const auto dimmable = answerOf<std::optional<AudioDeviceId>>(
        [&](QObject* c, auto reply) { client.dimmableOutputDevice(c, reply); });
    ASSERT_TRUE(dimmable);
    EXPECT_EQ(*dimmable, std::nullopt);
    EXPECT_EQ(answerOf<bool>([&](QObject* c, auto reply) { client.setVolume(0, 0.5F, c, reply); }), false);
    EXPECT_FALSE(client.setVolumeSync(0, 0.5F));
    EXPECT_EQ(client.deviceVolumeSync(QStringLiteral("bthp")), std::nullopt);
    // Covers everything since the monitor started. One call sitting out its 60 s limit would
    // already exceed these 30 s.
    EXPECT_LT(waited.elapsed(), 30000);
}

namespace {

// A pulseaudio of the test's own with one null sink "frozen", off the shared server's bus and
// runtime folder, which the test may stop, freeze and start again.
class PrivateServer {
public:
    PrivateServer()
        : m_daemon(QStandardPaths::findExecutable(QStringLiteral("pulseaudio")))
    {
    }
    ~PrivateServer() { stop(); }

    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool isValid() const { return !m_daemon.isEmpty() && m_runtime.isValid(); }
    QString address() const { return QStringLiteral("unix:") + socket(); }
    // Gives -1 when no process is held. kill() takes -1 as every process the caller may signal, so
    // use this only after a successful start().
    pid_t pid() const { return m_server ? m_server->pid() : -1; }

    // Until its socket is there.
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("HOME"), m_runtime.path());
        // Off the session bus, where the shared server already holds its name.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DISPLAY"));
        // With -n the default startup script is skipped, so the two -L modules are all that is
        // loaded. The idle time of -1 keeps the server alive while no client is connected.
        m_server = std::make_unique<test::SpawnedProcess>(m_daemon,
            QStringList{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
                QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                QStringLiteral("module-native-protocol-unix socket=") + socket(), QStringLiteral("-L"),
                QStringLiteral("module-null-sink sink_name=frozen")},
            test::SpawnedProcess::Options{.environment = environment});
        // The socket file alone is not enough: the process must still be running too, so a server
        // that died after creating it does not count as started.
        return m_server->isStarted()
            && QTest::qWaitFor([&] { return m_server->isRunning() && QFile::exists(socket()); }, 30000);
    }

    void stop()
    {
        if (!m_server || !m_server->isRunning()) {
            return;
        }
        // A process halted by SIGSTOP does not act on SIGTERM until it continues, so SIGCONT goes
        // first. This also lets the destructor end a server that a failed assertion left frozen.
        m_server->signal(SIGCONT);
        m_server->signal(SIGTERM);
        if (!m_server->waitForExit(30s)) {
            m_server->signal(SIGKILL);
            m_server->waitForExit(30s);
        }
        m_server.reset();
        // A killed server can leave its socket file behind, and the next start() would take that
        // file for a server that is ready.
        QFile::remove(socket());
    }

private:
    // The path stays the same across restarts, so a connection made with address() can find the
    // server again.
    QString socket() const { return m_runtime.filePath(QStringLiteral("native")); }

    QString m_daemon;
    QTemporaryDir m_runtime;
    std::unique_ptr<test::SpawnedProcess> m_server;
};

} // namespace

TEST(PulseFrozenServer, SynchronousCallsReturnInTimeAndRecover)
{
    PrivateServer server;
    STELVANE_REQUIRE_SERVICE(server.isValid(), "the pulseaudio program");
    STELVANE_REQUIRE_SERVICE(server.start(), "a private pulseaudio");

    {
        PulseConnection connection(server.address());
        // The client's own limit answers long before the backend's, and long before the guard.
        PulseVolumeBackend backend(connection, 60s);
        HALVolumeClient client(backend, 300ms);
        std::optional<DeviceVolume> frozen;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (frozen = client.deviceVolumeSync(QStringLiteral("frozen"))).has_value(); }, 30000));

        // SIGSTOP leaves the process and its socket in place but nothing answers, so the calls
        // below can end only by their time limit, unlike with a missing server.
        ASSERT_EQ(::kill(static_cast<pid_t>(server.pid()), SIGSTOP), 0);
        QElapsedTimer waited;
        waited.start();
        // Each synchronous call should give up after about 300 ms. If either waited for the
        // backend's 60 s instead, the 30 s check would fail.
        EXPECT_FALSE(client.setVolumeSync(frozen->device, 0.5F));
        EXPECT_EQ(client.deviceVolumeSync(QStringLiteral("frozen")), std::nullopt);
        EXPECT_LT(waited.elapsed(), 30000);

        ASSERT_EQ(::kill(static_cast<pid_t>(server.pid()), SIGCONT), 0);
        // Polled because a call made just after the thaw may still run into the short limit.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return client.deviceVolumeSync(QStringLiteral("frozen")).has_value(); }, 30000));
    }
}

TEST(PulseRestartedServer, AnnouncesEachConnection)
{
    PrivateServer server;
    STELVANE_REQUIRE_SERVICE(server.isValid(), "the pulseaudio program");
    STELVANE_REQUIRE_SERVICE(server.start(), "a private pulseaudio");
    PulseConnection connection(server.address());
    // Generous limits: a loaded machine must not pass for a server whose devices are not there yet.
    PulseVolumeBackend backend(connection, 30s);
    HALVolumeClient client(backend, 30s);
    int connections = 0;
    bool devicesSeen = false;
    // Reads a volume from inside the signal handler, so devicesSeen tells whether the sinks could
    // already be read at the moment of the announcement. Each connection overwrites it, so the
    // last check speaks for the second one.
    QObject::connect(&connection, &PulseConnection::connected, [&] {
        ++connections;
        devicesSeen = client.deviceVolumeSync(QStringLiteral("frozen")).has_value();
    });

    ASSERT_TRUE(QTest::qWaitFor([&] { return connections == 1; }, 30000));
    EXPECT_TRUE(devicesSeen);

    // The connection retries every few seconds and announces the server once it is back.
    server.stop();
    ASSERT_TRUE(server.start());
    // Exactly two: the count stays at one while the server is away, and the return adds a single
    // announcement.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connections == 2; }, 60000));
    EXPECT_TRUE(devicesSeen);
}
