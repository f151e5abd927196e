#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stelvane::test {

// How a SpawnedProcess starts: where its output goes, and its whole environment.
struct SpawnOptions {
    QString standardOutput = QStringLiteral("/dev/null");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// A child process for tests that also run under ThreadSanitizer. QProcess starts children
// through vfork, and the child's calls before exec update the race checker's state of the
// parent's thread, after which it misses that thread's locking and reports races that are
// none; posix_spawn runs no instrumented code in the child. Standard input and error are the
// null device, standard output goes to a file. A child still running when the object goes is
// killed and reaped.
class SpawnedProcess {
public:
    using Options = SpawnOptions;

    SpawnedProcess(const QString& program, const QStringList& arguments, const Options& options = {})
    {
        std::vector<QByteArray> storage;
        storage.push_back(QFile::encodeName(program));
        for (const QString& argument : arguments) {
            storage.push_back(argument.toLocal8Bit());
        }
        std::vector<char*> argv;
        for (QByteArray& argument : storage) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<QByteArray> environmentStorage;
        for (const QString& entry : options.environment.toStringList()) {
            environmentStorage.push_back(entry.toLocal8Bit());
        }
        std::vector<char*> envp;
        for (QByteArray& entry : environmentStorage) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        const QByteArray output = QFile::encodeName(options.standardOutput);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(
            &actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // A bare name is looked up on PATH.
        if (posix_spawnp(&pid, storage.front().constData(), &actions, nullptr, argv.data(), envp.data()) == 0) {
            m_pid = pid;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~SpawnedProcess()
    {
        if (isRunning()) {
            signal(SIGKILL);
            waitForExit(std::chrono::seconds(30));
        }
    }

    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    bool isStarted() const { return m_pid > 0; }
    bool isRunning() const { return isStarted() && !m_status; }
    pid_t pid() const { return m_pid; }

    void signal(int number) const
    {
        if (isRunning()) {
            ::kill(m_pid, number);
        }
    }

    // The wait status once the child has ended; none while it still runs after `limit`.
    std::optional<int> waitForExit(std::chrono::milliseconds limit)
    {
        if (!isRunning()) {
            return m_status;
        }
        // A process descriptor becomes readable when the process ends: no polling loop.
        const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        if (descriptor >= 0) {
            const auto deadline = std::chrono::steady_clock::now() + limit;
            pollfd ended{descriptor, POLLIN, 0};
            for (auto left = limit; ::poll(&ended, 1, static_cast<int>(left.count())) < 0 && errno == EINTR;) {
                left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                left = std::max(left, std::chrono::milliseconds::zero());
            }
            ::close(descriptor);
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
        }
        return m_status;
    }

    // The exit code of a child that exited by itself; none otherwise.
    std::optional<int> exitCode() const
    {
        if (!m_status || !WIFEXITED(*m_status)) {
            return std::nullopt;
        }
        return WEXITSTATUS(*m_status);
    }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

} // namespace stelvane::test
