#include "app/shell/ProcessAfterExit.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace stelvane {

namespace {

const QString shell = QStringLiteral("/bin/sh");
// `read` fails at the end of file, which comes when the last write end closes.
const QString script = QStringLiteral(R"(while read -r line; do :; done; exec "$0" "$@" </dev/null)");

QString failure(const char* call, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(error)));
}

// Releases what posix_spawn was given, whichever way the start went.
class SpawnSetup {
public:
    SpawnSetup() = default;
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup()
    {
        if (hasActions) {
            posix_spawn_file_actions_destroy(&actions);
        }
        if (hasAttributes) {
            posix_spawnattr_destroy(&attributes);
        }
    }

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool hasActions = false;
    bool hasAttributes = false;
};

// The read end becomes the shell's standard input (dup2 clears close-on-exec on the copy) and
// every other descriptor above standard error is closed, whatever its flag. Signals start at
// their defaults and unblocked, since ignored ones would otherwise pass on to the program.
int prepare(SpawnSetup& setup, int readEnd)
{
    if (const int error = posix_spawn_file_actions_init(&setup.actions)) {
        return error;
    }
    setup.hasActions = true;
    if (const int error = posix_spawn_file_actions_adddup2(&setup.actions, readEnd, STDIN_FILENO)) {
        return error;
    }
    if (const int error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1)) {
        return error;
    }
    if (const int error = posix_spawnattr_init(&setup.attributes)) {
        return error;
    }
    setup.hasAttributes = true;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (const int error = posix_spawnattr_setsigmask(&setup.attributes, &none)) {
        return error;
    }
    if (const int error = posix_spawnattr_setsigdefault(&setup.attributes, &all)) {
        return error;
    }
    // A session of its own: no terminal's hang-up reaches it when this process ends.
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return posix_spawnattr_setflags(&setup.attributes, flags);
}

} // namespace

std::expected<void, QString> ProcessAfterExit::start(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    int ends[2] = {-1, -1};
    // Close-on-exec from the start, so a program started on another thread at this moment
    // never holds either end.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::unexpected(failure("pipe2", errno));
    }
    const int readEnd = ends[0];
    const int writeEnd = ends[1];

    // The program and its arguments reach the script only as positional parameters, never as
    // script text. The program is a path; its arguments are text.
    std::vector<QByteArray> encoded{
        QFile::encodeName(shell), QByteArrayLiteral("-c"), script.toUtf8(), QFile::encodeName(program)};
    for (const QString& argument : arguments) {
        encoded.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<QByteArray> variables;
    std::vector<char*> envp;
    if (!environment.inheritsFromParent()) {
        for (const QString& variable : environment.toStringList()) {
            variables.push_back(variable.toLocal8Bit());
        }
        for (QByteArray& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
    }

    SpawnSetup setup;
    int error = prepare(setup, readEnd);
    pid_t pid = 0;
    if (error == 0) {
        error = posix_spawn(&pid, encoded.front().constData(), &setup.actions, &setup.attributes, argv.data(),
            envp.empty() ? environ : envp.data());
    }
    ::close(readEnd);
    if (error != 0) {
        ::close(writeEnd);
        return std::unexpected(failure("posix_spawn", error));
    }
    // The write end is left open on purpose: the kernel closes it when this process ends,
    // which is the shell's signal to go on.
    return {};
}

} // namespace stelvane
