#include "app/update/ToolRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace stelvane {
namespace {

using namespace std::chrono_literals;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

TEST(ToolRunnerTest, KillsAToolThatIgnoresTheRequestToTerminate)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("pid"));
    const auto timeout = 1s;
    const ToolWaits waits{500ms, 30s};
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(runTool(QStringLiteral(TERM_IGNORING_CHILD), {}, timeout, output, waits));
    EXPECT_LT(std::chrono::milliseconds(elapsed.elapsed()), timeout + waits.afterTerminate + waits.afterKill);

    bool isNumber = false;
    const int pid = readAll(output).trimmed().toInt(&isNumber);
    ASSERT_TRUE(isNumber) << "the child printed no process id";
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1) << "the child outlived the runner";
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
} // namespace stelvane
