// A stand-in for the application's audio side in a process of its own, for the crash test:
//   volume_dip_child dip SECONDS  dips the default output and prints "held" once the volume is
//                                 down and recorded; it then waits to be killed.
//   volume_dip_child start        starts the cue player as a launch does, which replays the
//                                 pending restores; exits 0 once none are left, 1 otherwise.
// The pending restores live in the standard defaults under $XDG_CONFIG_HOME.
#include "app/foundation/SettingsFileDefaults.h"
#include "tests/support/AudioStack.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace stelvane;

namespace {

int fail(const char* why)
{
    std::fprintf(stderr, "volume_dip_child: %s\n", why);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        return fail("usage: volume_dip_child dip SECONDS | start");
    }
    SettingsFileDefaults defaults(
        SettingsFileDefaults::pathForSuite(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            QStringLiteral("global.orrowin.stelvane.mac")));
    const QString key = QString::fromLatin1(SystemVolumeDimmer::pendingRestoresKey);
    test::AudioStack stack(defaults);
    if (!stack.waitUntilConnected()) {
        return fail("no sound server");
    }

    if (arguments[0] == u"dip" && arguments.size() == 2) {
        const auto dimmer = stack.makeDimmer();
        dimmer->dip(arguments[1].toDouble());
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Held once the volume stands at the level the record dips to.
            const auto records = dimmer->loadPendingRestores();
            const auto current = records.empty() ? std::nullopt : stack.hal.deviceVolumeSync(records.front().uid);
            if (current && std::fabs(current->volume - records.front().leftAt) < 0.005F) {
                std::printf("held\n");
                std::fflush(stdout);
                poll.stop();
            }
        });
        poll.start(10);
        // Never reached in the crash test; a safety net if the parent goes away.
        QTimer::singleShot(600'000, &app, &QCoreApplication::quit);
        return QCoreApplication::exec();
    }
    if (arguments[0] == u"start") {
        const auto feedback = stack.makeFeedback();
        // Only a hang guard: a loaded machine may take seconds to reach the sound server.
        const bool recovered = QTest::qWaitFor([&] { return !defaults.contains(key); }, 30'000);
        return recovered ? 0 : 1;
    }
    return fail("unknown mode");
}
