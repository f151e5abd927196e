#include "app/shell/SingleInstance.h"
#include "tests/support/Environment.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {
namespace {

// A connection to a bus that is not there.
QDBusConnection noBus()
{
    return QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/stelvane-test-bus"), QStringLiteral("single-instance-no-bus"));
}

TEST(SingleInstanceTest, WithoutABusOnlyTheLockKeepsASecondCopyOutAndALockThatCannotBeHadStopsTheStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString free = folder.filePath(QStringLiteral("free.lock"));
    const QString held = folder.filePath(QStringLiteral("held.lock"));
    const QString missing = folder.filePath(QStringLiteral("gone/missing.lock"));
    const QString link = folder.filePath(QStringLiteral("link.lock"));
    const QString directory = folder.filePath(QStringLiteral("directory.lock"));
    ASSERT_TRUE(QFile::link(free, link));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("directory.lock")));
    // Another copy's lock: flock holds per open file, so a second open in this process is kept
    // out just the same.
    const int other = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    const struct {
        const char* name;
        QString path;
        SingleInstance::Claim claim;
        const char* error = "";
    } rows[] = {
        {"a free lock", free, SingleInstance::Claim::first},
        {"a lock another copy holds", held, SingleInstance::Claim::lockedOut},
        {"a folder that is not there", missing, SingleInstance::Claim::unguarded, "No such file or directory"},
        // Never followed: whoever can write the runtime folder would choose the file.
        {"a symbolic link", link, SingleInstance::Claim::unguarded, "Too many levels of symbolic links"},
        {"a folder in its place", directory, SingleInstance::Claim::unguarded, "Is a directory"},
        {"no runtime folder", QString(), SingleInstance::Claim::unguarded, "no runtime folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SingleInstance instance(noBus(), SingleInstance::busName, row.path);
        EXPECT_EQ(instance.claim(), row.claim);
        if (row.claim != SingleInstance::Claim::unguarded) {
            EXPECT_TRUE(instance.refusal().isEmpty());
            continue;
        }
        const QString refusal = instance.refusal();
        EXPECT_TRUE(refusal.contains(QLatin1String(row.error))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(row.path)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("no session bus"))) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(u'\n'));
    }
    // The free lock was made for this user alone, and let go with its instance.
    struct stat made{};
    ASSERT_EQ(::stat(QFile::encodeName(free).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0600U);
    SingleInstance again(noBus(), SingleInstance::busName, free);
    EXPECT_EQ(again.claim(), SingleInstance::Claim::first);
    ::close(other);
    QDBusConnection::disconnectFromBus(QStringLiteral("single-instance-no-bus"));
}

TEST(SingleInstanceTest, WithItsNameOnTheBusALockThatCannotBeHadIsOnlyLogged)
{
    const QString connection = QStringLiteral("single-instance-bus");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
        STELVANE_REQUIRE_SERVICE(bus.isConnected(), "a session bus");
        // A name of this run's own, so a copy of the app on the same bus is not disturbed.
        const QString name = QStringLiteral("global.orrowin.stelvane.mac.test%1").arg(::getpid());
        SingleInstance instance(bus, name, QStringLiteral("/nonexistent/stelvane.lock"));
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::first);
        EXPECT_TRUE(instance.refusal().isEmpty());
        EXPECT_EQ(bus.interface()->serviceOwner(name).value(), bus.baseService());
    }
    QDBusConnection::disconnectFromBus(connection);
}

} // namespace
} // namespace stelvane
