// Plays both sides of a relaunch.
//
// Started by the test with a program, a mode ("front" or "background") and the launch arguments
// the relaunch hands on, it holds the instance as the app does (the lock file RELAUNCH_LOCK and,
// when RELAUNCH_BUS_NAME is set, that name on the session bus), points its own XDG_CONFIG_HOME
// elsewhere as the demo does, relaunches the program, leaves the event loop, starts a helper
// that outlives it, prints "helper PID", and ends once its standard input closes.
//
// Started again as the relaunched program (RELAUNCH_WATCHED_PID set), it appends to
// RELAUNCH_MARKER one item a line: "gone" or "running" for the old process, the claim it got on
// the same instance, "XDG_CONFIG_HOME=" with the value it got, its own command line, then "end".
#include "app/shell/QtPlatformApp.h"
#include "app/shell/Relauncher.h"
#include "app/shell/SingleInstance.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using stelvane::SingleInstance;

SingleInstance makeInstance()
{
    const QString name = qEnvironmentVariable("RELAUNCH_BUS_NAME");
    return {name.isEmpty() ? QDBusConnection(QStringLiteral("stelvane-no-bus")) : QDBusConnection::sessionBus(),
        name.isEmpty() ? SingleInstance::busName : name, qEnvironmentVariable("RELAUNCH_LOCK")};
}

QByteArray claimName(SingleInstance::Claim claim)
{
    switch (claim) {
    case SingleInstance::Claim::first:
        return "first";
    case SingleInstance::Claim::activatedOther:
        return "activatedOther";
    case SingleInstance::Claim::otherRunning:
        return "otherRunning";
    case SingleInstance::Claim::otherDidNotAnswer:
        return "otherDidNotAnswer";
    case SingleInstance::Claim::lockedOut:
        return "lockedOut";
    case SingleInstance::Claim::unguarded:
        return "unguarded";
    }
    return "?";
}

// A process that has ended but was not yet collected by its parent counts as gone.
QByteArray processState(const QByteArray& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly)) {
        return "gone";
    }
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    const char state = end >= 0 && end + 2 < line.size() ? line[end + 2] : '?';
    return state == 'Z' || state == 'X' ? "gone" : "running";
}

int recordRelaunch(int argc, char* argv[])
{
    // The old process's parent may close the output this copy inherited.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
        return 1;
    }
    QByteArray lines = processState(qgetenv("RELAUNCH_WATCHED_PID")) + '\n';
    const QCoreApplication core(argc, argv);
    SingleInstance instance = makeInstance();
    lines += claimName(instance.claim(false)) + '\n';
    lines += "XDG_CONFIG_HOME=" + qgetenv("XDG_CONFIG_HOME") + '\n';
    for (int index = 0; index < argc; ++index) {
        lines += QByteArray(argv[index]) + '\n';
    }
    QFile marker(qEnvironmentVariable("RELAUNCH_MARKER"));
    if (!marker.open(QIODevice::Append) || marker.write(lines + "end\n") < 0) {
        return 1;
    }
    return 0;
}

int relaunch(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        return 2;
    }
    SingleInstance instance = makeInstance();
    if (instance.claim(false) != SingleInstance::Claim::first) {
        return 4;
    }
    // The environment this copy was started with, kept as the app keeps it; the new copy gets
    // that one, whatever this process's own has become since.
    QProcessEnvironment launchEnvironment = QProcessEnvironment::systemEnvironment();
    launchEnvironment.insert(
        QStringLiteral("RELAUNCH_WATCHED_PID"), QString::number(QCoreApplication::applicationPid()));
    qputenv("XDG_CONFIG_HOME", "/nonexistent/demo profile/config");
    stelvane::QtPlatformApp platform(QDBusConnection(QStringLiteral("stelvane-no-bus")), launchEnvironment);
    stelvane::Relauncher relauncher(platform, arguments[1], arguments.mid(3));
    const auto mode
        = arguments[2] == u"background" ? stelvane::RelaunchMode::inBackground : stelvane::RelaunchMode::inFront;
    QMetaObject::invokeMethod(
        &app,
        [&relauncher, mode] {
            if (!relauncher.relaunchApplication(mode)) {
                QCoreApplication::exit(3);
            }
        },
        Qt::QueuedConnection);
    const int code = QApplication::exec();

    // Started after the relaunch, as shutdown work may start programs: it must not hold what the
    // waiting shell waits on, or the new copy would wait for it.
    QProcess helper;
    helper.setProgram(QStringLiteral("/bin/sleep"));
    helper.setArguments({QStringLiteral("120")});
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setStandardOutputFile(QProcess::nullDevice());
    helper.setStandardErrorFile(QProcess::nullDevice());
    qint64 helperPid = 0;
    if (!helper.startDetached(&helperPid)) {
        return 5;
    }
    std::printf("helper %lld\n", static_cast<long long>(helperPid));
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) { }
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    return qEnvironmentVariableIsSet("RELAUNCH_WATCHED_PID") ? recordRelaunch(argc, argv) : relaunch(argc, argv);
}
