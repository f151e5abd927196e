#pragma once

#include "tests/support/Environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace stelvane::test {

// Limits for a sanitizer build on a busy machine; every wait ends as soon as its condition holds.
constexpr int appStartLimitMs = 180'000;
constexpr int appExitLimitMs = 120'000;

inline QString appPath()
{
    return QStringLiteral(STELVANE_BINARY_DIR "/Stelvane.app/bin/stelvane");
}

// Tests that start the program run it on the private services of scripts/test-env only, never on
// the desktop's own bus where a real copy may run.
inline bool underTestEnvironment()
{
    return qEnvironmentVariableIsSet("STELVANE_TEST_ENV");
}

// Private folders for one run of the program: TMPDIR, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME and XDG_STATE_HOME (where the demo keeps its own profile); the runtime folder,
// the bus and the sound server stay those of the test environment unless a test replaces them.
struct AppFolders {
    QTemporaryDir root;
    QString tmp = make(QStringLiteral("tmp"));
    QString config = make(QStringLiteral("config"));
    QString data = make(QStringLiteral("data"));
    QString cache = make(QStringLiteral("cache"));
    QString state = make(QStringLiteral("state"));

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tmp);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        environment.remove(QStringLiteral("XCTestConfigurationFilePath"));
        // The preview host's variable: the update checker checks nothing by itself, so no run
        // reaches for the update server.
        environment.insert(QStringLiteral("XCODE_RUNNING_FOR_PREVIEWS"), QString());
        return environment;
    }

    // The same for a test host, which opens a new temporary store under `tmp`.
    QProcessEnvironment testHostEnvironment() const
    {
        QProcessEnvironment host = environment();
        host.insert(QStringLiteral("XCTestConfigurationFilePath"), QString());
        return host;
    }

    // The one temporary store a test host opened under `tmp`; empty unless there is exactly one.
    QString testHostStore() const
    {
        const QStringList stores = QDir(tmp).entryList({QStringLiteral("*.store")}, QDir::Files);
        return stores.size() == 1 ? QDir(tmp).filePath(stores.first()) : QString();
    }

    QString storeFolder() const { return QDir(data).filePath(QStringLiteral("global.orrowin.stelvane.mac")); }
    QString storePath() const { return QDir(storeFolder()).filePath(QStringLiteral("Stelvane.store")); }

    // The demo's own profile and its configuration folder, its data folder and its store.
    QString demoProfile() const { return QDir(state).filePath(QStringLiteral("global.orrowin.stelvane.mac/demo")); }
    QString demoConfig() const { return QDir(demoProfile()).filePath(QStringLiteral("config")); }
    QString demoStorePath() const
    {
        return QDir(demoProfile()).filePath(QStringLiteral("data/global.orrowin.stelvane.mac/Stelvane.store"));
    }

    // A start without --demo on the demo's own profile: its settings, its store.
    QProcessEnvironment demoProfileEnvironment() const
    {
        QProcessEnvironment environment = this->environment();
        const QDir profile(demoProfile());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), demoConfig());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), profile.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile.filePath(QStringLiteral("cache")));
        return environment;
    }

private:
    QString make(const QString& name)
    {
        QDir(root.path()).mkpath(name);
        return QDir(root.path()).filePath(name);
    }
};

// One run of the program with its output (stdout and stderr together) collected.
class AppProcess {
public:
    explicit AppProcess(const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }

    ~AppProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(appExitLimitMs);
        }
    }

    bool start(const QStringList& arguments = {})
    {
        m_process.start(appPath(), arguments);
        return m_process.waitForStarted(appStartLimitMs);
    }

    // Until the output holds `text` or the program ended.
    bool waitForOutput(const QByteArray& text, int limitMs = appStartLimitMs)
    {
        QElapsedTimer timer;
        timer.start();
        m_output += m_process.readAll();
        while (!m_output.contains(text) && m_process.state() != QProcess::NotRunning && !timer.hasExpired(limitMs)) {
            m_process.waitForReadyRead(1000);
            m_output += m_process.readAll();
        }
        m_output += m_process.readAll();
        return m_output.contains(text);
    }

    bool waitForStarted() { return waitForOutput("Stelvane started"); }

    // Ends on its own: true when it did within the limit.
    bool waitForExit(int limitMs = appExitLimitMs)
    {
        const bool ended = m_process.waitForFinished(limitMs);
        m_output += m_process.readAll();
        return ended;
    }

    // Asks the program to quit the way a session manager does.
    bool terminate() { return signal(SIGTERM); }

    // Sends `number` and waits for the program to end.
    bool signal(int number)
    {
        ::kill(static_cast<pid_t>(m_process.processId()), number);
        return waitForExit();
    }

    bool exitedCleanly() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    int exitCode() const { return m_process.exitCode(); }
    qint64 processId() const { return m_process.processId(); }
    const QByteArray& output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// A UDP socket on 127.0.0.1 at a port the system chose, as another program holding the tracker's
// port has one.
class PortHolder {
public:
    PortHolder()
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~PortHolder() { release(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // 0 when no port could be had.
    quint16 port() const { return m_port; }
    void release()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// A port on 127.0.0.1 that was free a moment ago; 0 when none could be had.
inline quint16 freeUdpPort()
{
    return PortHolder().port();
}

// The sqlite3 program's answer to `query` over the store at `path`, trimmed.
inline QString askStore(const QString& path, const QString& query)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, query});
    if (!sqlite.waitForFinished(test::appExitLimitMs) || sqlite.exitCode() != 0) {
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(sqlite.readAllStandardError());
    }
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

} // namespace stelvane::test

#define STELVANE_REQUIRE_TEST_ENV()                                                                                    \
    STELVANE_REQUIRE_SERVICE(::stelvane::test::underTestEnvironment(), "the private session of scripts/test-env")
