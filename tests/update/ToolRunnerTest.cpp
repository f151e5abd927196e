#include "app/update/ToolRunner.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace stelvane {
namespace {

using namespace std::chrono_literals;

using test::readAll;

TEST(ToolRunnerTest, AnswersWhetherTheToolRanAndSucceeded)
{
    struct Row {
        const char* name;
        QString tool;
        QStringList arguments;
        bool expected;
    };
    const Row rows[] = {
        {"exit status 0", QStringLiteral("/bin/true"), {}, true},
        {"exit status 1", QStringLiteral("/bin/false"), {}, false},
        {"a tool that does not exist", QStringLiteral("/nonexistent/tool"), {}, false},
        {"a bare name, never looked up on PATH", QStringLiteral("true"), {}, false},
        {"a tool killed by a signal", QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")},
            false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runTool(row.tool, row.arguments, 60s), row.expected);
    }
}

TEST(ToolRunnerTest, PassesArgumentsAsTheyStandAndCapturesStandardOutput)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("output"));
    const QString marker = folder.filePath(QStringLiteral("marker"));
    const QStringList arguments{
        QStringLiteral("one two"), QStringLiteral("$HOME;touch ") + marker, QStringLiteral("`id`")};
    ASSERT_TRUE(runTool(QStringLiteral("/bin/echo"), arguments, 60s, output));
    EXPECT_EQ(readAll(output), QByteArray("one two $HOME;touch ") + QFile::encodeName(marker) + " `id`\n");
    EXPECT_FALSE(QFile::exists(marker));

    // The next run replaces what an earlier one wrote.
    ASSERT_TRUE(runTool(QStringLiteral("/bin/echo"), {QStringLiteral("again")}, 60s, output));
    EXPECT_EQ(readAll(output), "again\n");
}

// Children of this process, alive or not yet reaped.
std::vector<pid_t> childProcesses()
{
    std::vector<pid_t> children;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber) {
            continue;
        }
        const QByteArray status = readAll(QStringLiteral("/proc/%1/status").arg(entry));
        for (const QByteArray& line : status.split('\n')) {
            if (line.startsWith("PPid:") && line.mid(5).trimmed() == self.toLatin1()) {
                children.push_back(pid);
            }
        }
    }
    return children;
}

TEST(ToolRunnerTest, KillsAToolThatIgnoresTheRequestToTerminate)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("pid"));
    ASSERT_TRUE(childProcesses().empty());

    // The child inherits the blocked signal through exec, so the request to terminate finds it
    // deaf however late a loaded machine lets it start: it must be killed. The runner works on
    // a thread of its own, as in the app, so the test's own thread keeps its signals.
    bool answer = true;
    std::thread runner([&] {
        sigset_t terminate;
        sigemptyset(&terminate);
        sigaddset(&terminate, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
        // The kill's wait is the hang guard.
        answer = runTool(QStringLiteral(TERM_IGNORING_CHILD), {}, 50ms, output, ToolWaits{50ms, 30s});
    });
    runner.join();

    EXPECT_FALSE(answer);
    EXPECT_TRUE(childProcesses().empty()) << "the child outlived the runner";
    // When it got as far as printing its process id, that process is gone too.
    bool isNumber = false;
    const int pid = readAll(output).trimmed().toInt(&isNumber);
    if (isNumber) {
        errno = 0;
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

} // namespace
} // namespace stelvane
