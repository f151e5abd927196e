/*
 * Checks the services that the other tests rely on, each by using it: a bus call, an X connection,
 * the list of sound outputs and a stored secret. The first two connect directly, while the others
 * run a command-line tool through `run` and examine its exit code and text.
 */
#include "tests/support/Environment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

// Proves that scripts/test-env gives the tests their private services.
namespace {

// The defaults describe a program that gave no result: `ran` stays false when it is missing, does
// not start or takes too long. A crash clears `ran` too, so an exit code counts only when `ran` is
// true.
struct Output {
    bool ran = false;
    int exitCode = -1;
    QByteArray text;
};

Output run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    Output output;
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return output;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        return output;
    }
    process.write(input);
    // Signals the end of the input. A program that reads until then would otherwise wait until the
    // time limit and be killed.
    process.closeWriteChannel();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return output;
    }
    output.ran = process.exitStatus() == QProcess::NormalExit;
    output.exitCode = process.exitCode();
    output.text = process.readAllStandardOutput();
    return output;
}

} // namespace

TEST(TestEnvironment, PrivateSessionBusAnswers)
{
    STELVANE_REQUIRE_SERVICE(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "a session bus");
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
    EXPECT_TRUE(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
}

TEST(TestEnvironment, PrivateXServerAcceptsAConnection)
{
    const QByteArray display = qgetenv("DISPLAY");
    STELVANE_REQUIRE_SERVICE(!display.isEmpty(), "an X server");
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    EXPECT_EQ(xcb_connection_has_error(connection), 0) << "cannot connect to " << display.constData();
    // xcb_connect returns an object even when it fails, so the error has to be asked for. The
    // screen data is read only on a working connection, but the object is released in both cases.
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        EXPECT_EQ(screen->width_in_pixels, 1280);
        EXPECT_EQ(screen->height_in_pixels, 800);
    }
    xcb_disconnect(connection);
}

TEST(TestEnvironment, SoundServerHasSpeakersAndBluetoothHeadphones)
{
    const Output info = run(QStringLiteral("pactl"), {QStringLiteral("info")});
    STELVANE_REQUIRE_SERVICE(info.ran && info.exitCode == 0, "a PulseAudio server");
    EXPECT_TRUE(info.text.contains("Default Sink: speakers")) << info.text.toStdString();

    const Output sinks = run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
    ASSERT_EQ(sinks.exitCode, 0);
    EXPECT_TRUE(sinks.text.contains("Name: bthp"));
    EXPECT_TRUE(sinks.text.contains("device.bus = \"bluetooth\""));
}

TEST(TestEnvironment, SecretServiceStoresAndReadsASecret)
{
    STELVANE_REQUIRE_SERVICE(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "a session bus");
    const QStringList attributes{QStringLiteral("stelvane-test"), QStringLiteral("environment")};
    const Output stored = run(QStringLiteral("secret-tool"),
        QStringList{QStringLiteral("store"), QStringLiteral("--label=stelvane test")} + attributes, "s3cret");
    // Storing also serves as the probe for the service: it fails when the tool is missing or
    // nobody answers.
    STELVANE_REQUIRE_SERVICE(stored.ran && stored.exitCode == 0, "the Secret Service");

    const Output read = run(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes);
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.text, QByteArray("s3cret"));
    // Removes the entry again, so that a later run cannot read a leftover value and pass without
    // storing one.
    run(QStringLiteral("secret-tool"), QStringList{QStringLiteral("clear")} + attributes);
}
