#include "app/foundation/PrivateFile.h"
#include "tests/support/FileModes.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace stelvane {
namespace {

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every entry of the folder, hidden ones too: a temporary file left behind shows here.
QStringList entriesOf(const QTemporaryDir& folder)
{
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(PrivateFile, ReplacesAFileInOneStepWithOneThatWasOwnerOnlyBeforeItsFirstByte)
{
    // The widest umask: only the file's own creation mode keeps others out.
    const test::ScopedUmask umask(0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.csv"));
    ASSERT_TRUE(test::writeFile(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    std::vector<int> modesSeen;
    const auto modeOf = [](int fd) {
        struct stat status{};
        return ::fstat(fd, &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
    };
    FileCalls calls;
    calls.changeMode = [&](int fd, mode_t mode) {
        modesSeen.push_back(modeOf(fd));
        return ::fchmod(fd, mode);
    };
    calls.write = [&](int fd, const void* data, size_t size) {
        modesSeen.push_back(modeOf(fd));
        return ::write(fd, data, size);
    };
    ASSERT_TRUE(PrivateFile::save(path, "new", calls).has_value());

    EXPECT_EQ(modesSeen, (std::vector<int>{0600, 0600}));
    EXPECT_EQ(test::readAll(path), QByteArray("new"));
    EXPECT_EQ(test::permissionBits(path), 0600);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("export.csv")});
}

TEST(PrivateFile, ALinkIsFollowedToTheFileItNames)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("real.conf"));
    const QString link = folder.filePath(QStringLiteral("link.conf"));
    ASSERT_TRUE(test::writeFile(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));

    ASSERT_TRUE(PrivateFile::save(link, "new").has_value());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readAll(target), QByteArray("new"));

    // A link to anything but a file is replaced itself: nothing is renamed over a FIFO or a device.
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    const QString pipeLink = folder.filePath(QStringLiteral("pipe-link.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, pipeLink));
    ASSERT_TRUE(PrivateFile::save(pipeLink, "new").has_value());
    EXPECT_FALSE(QFileInfo(pipeLink).isSymLink());
    EXPECT_EQ(test::readAll(pipeLink), QByteArray("new"));
    struct stat status{};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Only a failed write or replacement fails; a filesystem that keeps no modes (FAT, exFAT)
// refuses the mode change and is written to all the same.
TEST(PrivateFile, OnlyAFailedWriteOrReplacementFailsAndTheOldFileStaysThen)
{
    const auto failWith = [](int error) {
        return [error](auto&&...) {
            errno = error;
            return -1;
        };
    };
    const struct {
        const char* name;
        FileCalls calls;
        std::optional<int> error;
    } rows[] = {
        {"a drive that keeps no modes", {.changeMode = failWith(EPERM)}, std::nullopt},
        {"a filesystem without mode support", {.changeMode = failWith(EOPNOTSUPP)}, std::nullopt},
        {"writes a byte at a time", {.write = [](int fd, const void* data, size_t) { return ::write(fd, data, 1); }},
            std::nullopt},
        {"a mode change that fails otherwise", {.changeMode = failWith(EIO)}, EIO},
        {"a full disk", {.write = failWith(ENOSPC)}, ENOSPC},
        {"a write that makes no progress", {.write = [](auto&&...) { return ssize_t{0}; }}, ENOSPC},
        {"a replacement the folder refuses", {.rename = failWith(EACCES)}, EACCES},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Stelvane-Backup.stelvanebackup"));
        ASSERT_TRUE(test::writeFile(path, "old"));

        const auto saved = PrivateFile::save(path, "new contents", row.calls);

        if (row.error) {
            ASSERT_FALSE(saved.has_value());
            EXPECT_EQ(saved.error(), describe(*row.error));
            EXPECT_EQ(test::readAll(path), QByteArray("old"));
        } else {
            EXPECT_TRUE(saved.has_value());
            EXPECT_EQ(test::readAll(path), QByteArray("new contents"));
        }
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("Stelvane-Backup.stelvanebackup")});
    }
}

// The new file's bytes reach the disk before its name does, and its name before commit()
// answers: a power cut can bring back neither a half-written file nor the old one.
TEST(PrivateFile, FlushesTheFileThenPutsItInPlaceThenFlushesTheFolder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("suite.conf"));
    ASSERT_TRUE(test::writeFile(path, "old"));
    const auto kindOf = [](int fd) {
        struct stat status{};
        return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) ? QStringLiteral("flush folder")
                                                                    : QStringLiteral("flush file");
    };
    QStringList calls;
    int folderFlushError = 0;
    FileCalls seam;
    seam.sync = [&](int fd) {
        calls.append(kindOf(fd));
        if (calls.back() == u"flush folder" && folderFlushError != 0) {
            errno = folderFlushError;
            return -1;
        }
        return ::fsync(fd);
    };
    seam.rename = [&](const char* from, const char* to) {
        calls.append(QStringLiteral("rename"));
        return ::rename(from, to);
    };

    ASSERT_TRUE(PrivateFile::save(path, "new", seam).has_value());
    EXPECT_EQ(
        calls, (QStringList{QStringLiteral("flush file"), QStringLiteral("rename"), QStringLiteral("flush folder")}));

    // A folder that cannot be flushed fails the save, which may then not last; one on a
    // filesystem that cannot flush folders at all does not.
    folderFlushError = EIO;
    const auto failed = PrivateFile::save(path, "newer", seam);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), describe(EIO));
    folderFlushError = EINVAL;
    EXPECT_TRUE(PrivateFile::save(path, "newest", seam).has_value());
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("suite.conf")});
}

TEST(PrivateFile, AFileNeverCommittedIsRemovedAndTheTargetNeverAppears)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("new.csv"));
    {
        PrivateFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("half"), 4);
    }
    EXPECT_TRUE(entriesOf(folder).isEmpty());
}

} // namespace
} // namespace stelvane
