/*
 * Checks key-value stores behind the Defaults interface: first a typed round trip run against both
 * the memory and the file backend, then the file store alone. The later tests write through one
 * SettingsFileDefaults and judge the result from outside, by opening another instance on the same
 * path, reading raw bytes or asking for mode bits. Changes sit in memory until sync() or a queued
 * event writes them out, so a test has to trigger one of the two before it looks for a new value
 * in the file. Failures are produced by handing the store replacement file calls.
 */
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/PrivateFile.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "tests/support/FileModes.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WrongKindFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace stelvane;

namespace {

// One row of the parameterized suite. The factory returns the interface type, so the test body
// cannot depend on which store it was given.
struct Backend {
    const char* name;
    // Receives the fixture's temporary folder; the memory row ignores it, the file row puts its
    // file there.
    std::function<std::unique_ptr<Defaults>(const QString& dir)> make;
};

class DefaultsBehaviour : public ::testing::TestWithParam<Backend> {
protected:
    // GoogleTest builds a new fixture for each test and parameter, so the file backend starts from
    // an empty folder, which is deleted again with the fixture.
    QTemporaryDir dir;
};

} // namespace

TEST_P(DefaultsBehaviour, StoresTypedValuesAndReadsOtherTypesAsAbsent)
{
    auto defaults = GetParam().make(dir.path());
    defaults->setData(QStringLiteral("blob"), QByteArray("{\"a\":1}"));
    defaults->setBool(QStringLiteral("flag"), true);
    defaults->setDate(QStringLiteral("when"), Date{123.456});
    defaults->setString(QStringLiteral("text"), QStringLiteral("1.2.3"));

    EXPECT_EQ(defaults->data(QStringLiteral("blob")), QByteArray("{\"a\":1}"));
    EXPECT_EQ(defaults->boolValue(QStringLiteral("flag")), true);
    EXPECT_EQ(defaults->date(QStringLiteral("when")), Date{123.456});
    EXPECT_EQ(defaults->string(QStringLiteral("text")), QStringLiteral("1.2.3"));

    // A value of another type comes back as an empty optional, just as a missing key does; the
    // text "1.2.3" is neither converted to a boolean nor to a date.
    EXPECT_FALSE(defaults->boolValue(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults->date(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults->data(QStringLiteral("missing")).has_value());

    defaults->remove(QStringLiteral("flag"));
    EXPECT_FALSE(defaults->contains(QStringLiteral("flag")));
    EXPECT_FALSE(defaults->boolValue(QStringLiteral("flag")).has_value());
}

// The last lambda turns the row's name into the end of the test name, so names must be unique and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, DefaultsBehaviour,
    ::testing::Values(Backend{"memory", [](const QString&) { return std::make_unique<MemoryDefaults>(); }},
        Backend{"file",
            [](const QString& dir) {
                return std::make_unique<SettingsFileDefaults>(dir + QStringLiteral("/suite.conf"));
            }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SettingsFileDefaults, PersistsAcrossInstancesInAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    // The "nested" folder does not exist yet, so the store also has to come up with its folder
    // before sync() can succeed.
    const QString path
        = SettingsFileDefaults::pathForSuite(dir.path() + QStringLiteral("/nested"), QStringLiteral("group.test"));
    {
        // The inner scope destroys the writing instance, so that what is read further down can
        // come only from the file.
        SettingsFileDefaults defaults(path);
        // The explicit length matters: the literal starts with a NUL byte, at which a constructor
        // without a length would stop and yield an empty array. The bytes cover NUL, a non-ASCII
        // byte and plain characters.
        defaults.setData(QStringLiteral("stelvane.shared.snapshot"), QByteArray("\x00\xff{}", 4));
        defaults.setDate(QStringLiteral("stamp"), Date{-1.25});
        defaults.setBool(QStringLiteral("done"), false);
        ASSERT_TRUE(defaults.sync());
    }
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask combines the group and other bits, so the test fails if even one of them is set,
    // whatever the owner's bits are.
    EXPECT_FALSE(QFile::permissions(path) & others);

    SettingsFileDefaults reopened(path);
    EXPECT_EQ(reopened.data(QStringLiteral("stelvane.shared.snapshot")), QByteArray("\x00\xff{}", 4));
    EXPECT_EQ(reopened.date(QStringLiteral("stamp")), Date{-1.25});
    // Comparing the optional with false tells a stored false from a missing key, since an empty
    // optional is not equal to false.
    EXPECT_EQ(reopened.boolValue(QStringLiteral("done")), false);
}

TEST(SettingsFileDefaults, MakesMissingFoldersOwnerOnlyAndLeavesAnExistingOneAsItIs)
{
    // Pins the umask, so that a plain mkdir gives 0777 & ~022 = 0755 wherever the test runs. The
    // 0700 and 0600 expected below are then stricter than the umask alone would make them.
    const test::ScopedUmask umask(022);
    QTemporaryDir home;
    const QString configHome = home.filePath(QStringLiteral("config/nested"));
    // Nothing is set or synced on this instance: opening the store is enough for both missing
    // folder levels and the file to exist with their narrow modes.
    SettingsFileDefaults fresh(SettingsFileDefaults::pathForSuite(configHome, QStringLiteral("suite")));
    EXPECT_EQ(test::permissionBits(home.filePath(QStringLiteral("config"))), 0700);
    EXPECT_EQ(test::permissionBits(configHome), 0700);
    EXPECT_EQ(test::permissionBits(fresh.filePath()), 0600);

    const QString shared = home.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // Establishes the starting mode; without it, the later check that the folder is unchanged
    // would prove nothing.
    ASSERT_EQ(test::permissionBits(shared), 0755);
    SettingsFileDefaults inShared(SettingsFileDefaults::pathForSuite(shared, QStringLiteral("suite")));
    inShared.setBool(QStringLiteral("done"), true);
    ASSERT_TRUE(inShared.sync());
    EXPECT_EQ(test::permissionBits(shared), 0755);
    EXPECT_EQ(test::permissionBits(inShared.filePath()), 0600);
}

TEST(SettingsFileDefaults, AFailedWriteKeepsEveryChangeAndTheNextWriteSavesThemAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    // The test flips this flag after handing it over, and the store's file calls have to see the
    // new value. It is declared before the store so that it outlives it.
    bool diskFull = false;
    SettingsFileDefaults defaults(path, SettingsFileDefaults::Access::readWrite, test::fullDiskWhile(diskFull));
    defaults.setString(QStringLiteral("kept"), QStringLiteral("before"));
    ASSERT_TRUE(defaults.sync());
    // Attached after the first successful write, so it counts just the changes of the failure
    // state from here on.
    QSignalSpy failedChanges(&defaults, &Defaults::writeFailedChanged);
    // Opens a new read-only instance for each question, so the answer comes from the file and not
    // from the pending changes held by the store under test.
    const auto onDisk = [&path](const QString& key) {
        return SettingsFileDefaults(path, SettingsFileDefaults::Access::readOnly).string(key);
    };

    diskFull = true;
    defaults.setString(QStringLiteral("first"), QStringLiteral("one"));
    EXPECT_FALSE(defaults.sync());
    EXPECT_TRUE(defaults.writeFailed());
    defaults.setString(QStringLiteral("second"), QStringLiteral("two"));
    defaults.remove(QStringLiteral("kept"));
    EXPECT_FALSE(defaults.sync());
    // Two writes have failed but one signal was sent: it reports the state going from fine to
    // failed, and the second failure did not change that state.
    EXPECT_EQ(failedChanges.size(), 1);
    // Readable as set, and the file is as it was.
    EXPECT_EQ(defaults.string(QStringLiteral("first")), QStringLiteral("one"));
    // The removal counts at once for the store's own readers, although the file still holds the
    // old value.
    EXPECT_FALSE(defaults.contains(QStringLiteral("kept")));
    EXPECT_EQ(onDisk(QStringLiteral("kept")), QStringLiteral("before"));
    EXPECT_EQ(onDisk(QStringLiteral("first")), std::nullopt);

    diskFull = false;
    // This one successful write must also carry "first", "second" and the removal of "kept", which
    // were left pending by the two failures. Dropping pending changes on failure would break the
    // checks below.
    defaults.setString(QStringLiteral("third"), QStringLiteral("three"));
    EXPECT_TRUE(defaults.sync());
    EXPECT_FALSE(defaults.writeFailed());
    // The second signal is the way back from failed to fine.
    EXPECT_EQ(failedChanges.size(), 2);
    EXPECT_EQ(onDisk(QStringLiteral("first")), QStringLiteral("one"));
    EXPECT_EQ(onDisk(QStringLiteral("second")), QStringLiteral("two"));
    EXPECT_EQ(onDisk(QStringLiteral("third")), QStringLiteral("three"));
    EXPECT_EQ(onDisk(QStringLiteral("kept")), std::nullopt);
}

TEST(SettingsFileDefaults, AChangeReachesTheFileAtTheEventLoopsNextTurn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    SettingsFileDefaults defaults(path);
    defaults.setDouble(QStringLiteral("volume"), 0.25);
    // No event has been processed since the change, so a reader of the file must not see it yet.
    EXPECT_FALSE(SettingsFileDefaults(path, SettingsFileDefaults::Access::readOnly).contains(QStringLiteral("volume")));

    // Delivers the queued calls addressed to this store, standing in for one turn of an event loop
    // without running one. It works only while the store queues its write as a meta call on
    // itself.
    QCoreApplication::sendPostedEvents(&defaults, QEvent::MetaCall);
    EXPECT_EQ(
        SettingsFileDefaults(path, SettingsFileDefaults::Access::readOnly).doubleValue(QStringLiteral("volume")), 0.25);
}

TEST(SettingsFileDefaults, AFileAnotherProcessReplacedIsReadAgainUnderThePendingChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    SettingsFileDefaults ours(path);
    ours.setString(QStringLiteral("ours"), QStringLiteral("1"));
    ASSERT_TRUE(ours.sync());
    {
        // A second instance in the same process plays the other process. It saves while the first
        // is still open and holds values read before this change.
        SettingsFileDefaults theirs(path);
        theirs.setString(QStringLiteral("theirs"), QStringLiteral("2"));
        theirs.setString(QStringLiteral("shared"), QStringLiteral("theirs"));
        ASSERT_TRUE(theirs.sync());
    }

    // Both sides have now set "shared". The pending change is laid over the newly read file, so
    // "ours" wins for this key while the other side's "theirs" key survives.
    ours.setString(QStringLiteral("shared"), QStringLiteral("ours"));
    ASSERT_TRUE(ours.sync());
    // The first instance must have taken the other side's value into its own memory too, not
    // merely left it standing in the file.
    EXPECT_EQ(ours.string(QStringLiteral("theirs")), QStringLiteral("2"));
    const SettingsFileDefaults reader(path, SettingsFileDefaults::Access::readOnly);
    EXPECT_EQ(reader.string(QStringLiteral("ours")), QStringLiteral("1"));
    EXPECT_EQ(reader.string(QStringLiteral("theirs")), QStringLiteral("2"));
    EXPECT_EQ(reader.string(QStringLiteral("shared")), QStringLiteral("ours"));
}

namespace {

// The file type bits of what is at path, the link itself for a link; 0 when nothing is there.
mode_t entryType(const QString& path)
{
    struct stat status{};
    // Any failure of lstat gives 0, a value that equals none of the file types compared with
    // below.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

QStringList asideCopies(const QTemporaryDir& dir)
{
    // QDir::System is needed because entryList otherwise leaves out sockets, FIFOs and dangling
    // links, which are among the things that can be moved aside.
    return QDir(dir.path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::AllEntries | QDir::System);
}

} // namespace

// Nothing at the path but a regular file of at most 1 MiB is read; a reader finds nothing, and
// the writer moves the thing aside as it opens the file, except a folder, which it leaves.
TEST(SettingsFileDefaults, AFileOfTheWrongKindIsNeverWaitedOnReadWholeOrWrittenThrough)
{
    for (const test::WrongKindFile& row : test::wrongKindFiles()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("suite.conf"));
        ASSERT_TRUE(row.make(path, SettingsFileDefaults::maxFileSize));
        // Taken before a store is opened, because the writer's constructor may already move the
        // thing away.
        const mode_t type = entryType(path);

        // The reader has to come first: once the writer has opened the path, the odd thing may be
        // gone. A reader neither reports it as unreadable nor moves it.
        SettingsFileDefaults reader(path, SettingsFileDefaults::Access::readOnly);
        EXPECT_FALSE(reader.sync());
        EXPECT_FALSE(reader.foundUnreadable());

        SettingsFileDefaults writer(path);
        EXPECT_TRUE(writer.foundUnreadable());
        // Checked before anything is set, which shows that the move belongs to opening and not to
        // the first write.
        EXPECT_EQ(asideCopies(dir).size(), type == S_IFDIR ? 0 : 1);
        writer.setString(QStringLiteral("kept"), QStringLiteral("yes"));
        if (type == S_IFDIR) {
            EXPECT_FALSE(writer.sync());
            EXPECT_EQ(writer.writeFailure(),
                (Defaults::WriteFailure{.cause = Defaults::WriteFailure::Cause::folderInTheWay, .path = path}));
            EXPECT_EQ(entryType(path), S_IFDIR);
            EXPECT_TRUE(asideCopies(dir).isEmpty());
            // A folder stays in the way, so nothing was saved and there is no moved copy to look
            // at.
            continue;
        }
        ASSERT_TRUE(writer.sync());
        EXPECT_EQ(SettingsFileDefaults(path, SettingsFileDefaults::Access::readOnly).string(QStringLiteral("kept")),
            QStringLiteral("yes"));
        // Still one: the write that followed did not put a second copy aside.
        ASSERT_EQ(asideCopies(dir).size(), 1);
        EXPECT_EQ(writer.keptAsidePath(), dir.filePath(asideCopies(dir).front()));
        // The same type as before means that the thing itself was moved, so a link is still a link
        // and not a copy of its target.
        EXPECT_EQ(entryType(writer.keptAsidePath()), type);
        if (type == S_IFREG) {
            // The regular file is one byte over the limit, 1048576 + 1 = 1048577 bytes, and must
            // be kept at full length, not cut at the limit.
            EXPECT_EQ(QFileInfo(writer.keptAsidePath()).size(), SettingsFileDefaults::maxFileSize + 1);
            EXPECT_EQ(test::permissionBits(writer.keptAsidePath()), 0600);
        }
    }
}

// A stray quote costs its own line only; the file as it was is copied aside, owner-only, before
// it is first written over, and so is a file a reader of its values asks to keep.
TEST(SettingsFileDefaults, ADamagedFileIsCopiedAsideBeforeItIsFirstWrittenOver)
{
    const test::ScopedUmask umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    // The quote opened in the note line is never closed, yet the line after it must still read as
    // keep=yes.
    const QByteArray damaged = "[General]\nnote=\"it's\nkeep=yes\n";
    ASSERT_TRUE(test::writeFile(path, damaged));
    // Lets others read the original, so that the 0600 expected of the copy cannot come from
    // copying its mode.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    SettingsFileDefaults defaults(path);
    EXPECT_TRUE(defaults.foundUnreadable());
    EXPECT_EQ(defaults.string(QStringLiteral("keep")), QStringLiteral("yes"));
    // Unlike a file of the wrong kind, a damaged one is left alone on opening; the copy waits for
    // the first write.
    EXPECT_TRUE(asideCopies(dir).isEmpty());
    QSignalSpy told(&defaults, &Defaults::unreadableFileChanged);

    defaults.setString(QStringLiteral("more"), QStringLiteral("1"));
    ASSERT_TRUE(defaults.sync());
    ASSERT_EQ(asideCopies(dir).size(), 1);
    EXPECT_EQ(told.size(), 1);
    // The anchors allow nothing after the two groups of eight and six digits, so a name such as
    // suite.conf.unreadable-20240102-030405 fits.
    EXPECT_TRUE(QFileInfo(defaults.keptAsidePath())
            .fileName()
            .contains(QRegularExpression(QStringLiteral(R"(^suite\.conf\.unreadable-\d{8}-\d{6}$)"))));
    // The copy is compared byte for byte and so includes the line that could not be read.
    EXPECT_EQ(test::readAll(defaults.keptAsidePath()), damaged);
    EXPECT_EQ(test::permissionBits(defaults.keptAsidePath()), 0600);

    // Once written whole, the file is kept aside again only when asked.
    defaults.setString(QStringLiteral("more"), QStringLiteral("2"));
    ASSERT_TRUE(defaults.sync());
    EXPECT_EQ(asideCopies(dir).size(), 1);
    // Saved now, because the next write replaces these contents, in which "more" is still 2.
    const QByteArray whole = test::readAll(path);
    defaults.keepAsideBeforeNextWrite();
    defaults.setString(QStringLiteral("more"), QStringLiteral("3"));
    ASSERT_TRUE(defaults.sync());
    // Two entries mean that the second copy got a name of its own, even though it may follow the
    // first within moments.
    EXPECT_EQ(asideCopies(dir).size(), 2);
    EXPECT_EQ(test::readAll(defaults.keptAsidePath()), whole);
}

// A write cut short by a kill leaves its temporary file beside the file; the next start removes
// those, and never a copy somebody made by hand.
TEST(SettingsFileDefaults, RemovesOnlyItsOwnLeftoversAtStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.conf"));
    // The name a write gives its temporary file, as a kill mid-write would leave it.
    QString unfinished;
    FileCalls calls;
    // Looks into the folder in the middle of the write, while the temporary file still has its own
    // name, then passes the call on so that the save completes. The pattern needs a dot after
    // "suite.conf" and so cannot match the finished file.
    calls.write = [&](int fd, const void* data, size_t size) {
        unfinished = QDir(dir.path()).entryList({QStringLiteral("suite.conf.*")}, QDir::Files).value(0);
        return ::write(fd, data, size);
    };
    ASSERT_TRUE(PrivateFile::save(path, "settings", calls).has_value());
    // An empty name means that the listing found nothing, and the table below would then test no
    // real leftover.
    ASSERT_FALSE(unfinished.isEmpty());
    ASSERT_TRUE(QFile::remove(path));

    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // A leftover has to match on all counts: this file's name, the tag, exactly six letters or
    // digits, and owner-only access. So "backup" after the tag is removed, while the five
    // characters of "a1B2c" and the seven of "a1B2c3d" are not.
    const struct {
        QString name;
        QFile::Permissions permissions;
        bool removed;
    } files[] = {
        {unfinished, ownerOnly, true},
        {QStringLiteral("suite.conf.stelvane-tmp-a1B2c3"), ownerOnly, true},
        {QStringLiteral("suite.conf.stelvane-tmp-backup"), ownerOnly, true},
        // Copies made by hand, owner-only like the file they copy.
        {QStringLiteral("suite.conf.copy01"), ownerOnly, false},
        {QStringLiteral("suite.conf.Backup"), ownerOnly, false},
        {QStringLiteral("suite.conf.Saved1"), ownerOnly, false},
        {QStringLiteral("suite.conf.backup"), ownerOnly, false},
        // An earlier build's name for its temporary file, which a copy may have as well.
        {QStringLiteral("suite.conf.a1B2c3"), ownerOnly, false},
        {QStringLiteral("suite.conf.stelvane-tmp-a1B2c"), ownerOnly, false},
        {QStringLiteral("suite.conf.stelvane-tmp-a1B2c3d"), ownerOnly, false},
        {QStringLiteral("suite.conf.stelvane-tmp-a1-2c3"), ownerOnly, false},
        {QStringLiteral("suite.conf.stelvane-tmp-x1Y2z3"), ownerOnly | QFile::ReadOther, false},
        {QStringLiteral("other.conf.stelvane-tmp-a1B2c3"), ownerOnly, false},
    };
    // The file was removed above and is not written again here, so finding it at the end relies on
    // a store creating it when it opens.
    QStringList kept{QStringLiteral("suite.conf")};
    for (const auto& file : files) {
        const QString filePath = dir.filePath(file.name);
        ASSERT_TRUE(test::writeFile(filePath, "settings"));
        ASSERT_TRUE(QFile::setPermissions(filePath, file.permissions));
        if (!file.removed) {
            kept.append(file.name);
        }
    }
    // Neither a folder nor a link is a file of ours, whatever its name.
    const QString folderName = QStringLiteral("suite.conf.stelvane-tmp-D1r2e3");
    // Both names fit the pattern with six characters after the tag, so only the kind of entry
    // spares them.
    const QString linkName = QStringLiteral("suite.conf.stelvane-tmp-L1n2k3");
    ASSERT_TRUE(QDir().mkdir(dir.filePath(folderName)));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("other.conf.stelvane-tmp-a1B2c3")), dir.filePath(linkName)));
    kept << folderName << linkName;

    const SettingsFileDefaults reader(path, SettingsFileDefaults::Access::readOnly);
    // A read-only instance must not clean up, or it could delete what a writer is still working
    // on.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(unfinished)));

    const SettingsFileDefaults writer(path);
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // The listing and the expected names are built in different orders, so both are sorted before
    // they are compared.
    left.sort();
    kept.sort();
    EXPECT_EQ(left, kept);
}

TEST(SettingsFileDefaults, AFailedWriteSaysWhyAndTheFileStaysAsItWas)
{
    const auto failWith = [](int error) {
        return [error](auto&&...) {
            errno = error;
            return -1;
        };
    };
    using Cause = Defaults::WriteFailure::Cause;
    // Each row replaces one call and leaves the others at their defaults. The rename failures are
    // reported against the folder, whose permissions decide whether an entry can be replaced. Just
    // the unclassified cause carries a description, the system's own text for EIO.
    const struct {
        const char* name;
        FileCalls calls;
        Cause cause;
        bool atFolder;
        QString description;
    } rows[] = {
        {"a full disk", {.write = failWith(ENOSPC)}, Cause::noSpace, false, {}},
        {"a full quota", {.write = failWith(EDQUOT)}, Cause::noSpace, false, {}},
        {"a folder not the user's", {.rename = failWith(EACCES)}, Cause::notWritable, true, {}},
        {"a read-only filesystem", {.rename = failWith(EROFS)}, Cause::notWritable, true, {}},
        {"a failing disk", {.sync = failWith(EIO)}, Cause::other, false, QStringLiteral("Input/output error")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("suite.conf"));
        ASSERT_TRUE(test::writeFile(path, "[General]\nold=1\n"));
        SettingsFileDefaults defaults(path, SettingsFileDefaults::Access::readWrite, row.calls);
        defaults.setString(QStringLiteral("new"), QStringLiteral("2"));
        EXPECT_FALSE(defaults.sync());
        EXPECT_EQ(defaults.writeFailure(),
            (Defaults::WriteFailure{
                .cause = row.cause, .path = row.atFolder ? dir.path() : path, .description = row.description}));
        // Whichever step failed, the old bytes must be intact, so the new contents may not go
        // straight into the existing file.
        EXPECT_EQ(test::readAll(path), QByteArray("[General]\nold=1\n"));
    }
}
