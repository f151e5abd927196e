/*
 * Checks how update folders are made private, swept by age, discarded and removed, and above all
 * that a link is removed or refused while the folder it names stays as it was. The fixture makes a
 * private root for downloads and a separate outside folder with a canary file; tests plant links
 * from one to the other, call the function in question and look at both sides. One test repeats a
 * removal while a second thread keeps swapping the entry. The last test needs no fixture and runs
 * the preparation of a root over a table of starting states.
 */
#include "app/update/UpdateFolders.h"

#include "app/update/Descriptor.h"
#include "tests/support/FileModes.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace stelvane {
namespace {

using test::readAll;
using test::writeFile;

// Bounds the wait for the filesystem's clock to move on, which normally ends far sooner.
constexpr int waitMs = 60'000;

// lstat looks at the link itself, so a link counts as present even when its target is missing.
// QFileInfo::exists would follow it and answer for the target.
bool existsWithoutFollowing(const QString& path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// A private root and, outside it, a folder that nothing may touch, with a canary in it.
class UpdateFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_root = m_folder.filePath(QStringLiteral("updates"));
        ASSERT_TRUE(UpdateFolders::preparePrivateRoot(m_root));
        // A sibling of the root, so "../outside" seen from the root names it.
        m_outside = m_folder.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(m_outside));
        m_canary = QDir(m_outside).filePath(QStringLiteral("canary"));
        ASSERT_TRUE(writeFile(m_canary, "keep"));
    }

    QString inRoot(const QString& name) const { return QDir(m_root).filePath(name); }

    // A download folder holding a file, and a link inside it to the outside folder.
    QString makeDownloadFolder(const QString& name) const
    {
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
        // value. The link sits three levels down, so a removal meets it only while descending.
        const QString folder = inRoot(name);
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/mount-1234ABCD/Stelvane.app")));
        EXPECT_TRUE(writeFile(folder + QStringLiteral("/Stelvane-1.2.0.tar.xz"), "release"));
        EXPECT_TRUE(QFile::link(m_outside, folder + QStringLiteral("/mount-1234ABCD/Stelvane.app/outside")));
        return folder;
    }

    void expectOutsideUntouched() const
    {
        EXPECT_EQ(readAll(m_canary), "keep");
        // Listing the folder also catches something added to it, which reading the canary alone
        // would miss.
        EXPECT_EQ(
            QDir(m_outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("canary")});
    }

    QTemporaryDir m_folder;
    QString m_root;
    QString m_outside;
    QString m_canary;
};

TEST_F(UpdateFoldersTest, CleanUpRemovesOnlyStaleDownloadsAndFollowsNoLink)
{
    makeDownloadFolder(QStringLiteral("stelvane-update-OLD"));
    ASSERT_TRUE(QFile::link(m_outside, inRoot(QStringLiteral("stelvane-update-x"))));
    ASSERT_TRUE(writeFile(inRoot(QStringLiteral("notes.txt")), "not a download"));
    ASSERT_TRUE(QDir().mkpath(inRoot(QStringLiteral("other-folder"))));
    // The link was made after the old folder, so a cutoff later than the link's date is later than
    // the folder's too.
    const auto stale = UpdateFolders::creationDate(inRoot(QStringLiteral("stelvane-update-x")));
    ASSERT_TRUE(stale.has_value());

    // The filesystem's clock is coarse: make the new folder until it is dated after the others.
    const QString fresh = inRoot(QStringLiteral("stelvane-update-NEW"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A creation date is fixed once the folder exists, so each try has to remake it. If
            // the link is dated 10.004 s, a folder also dated 10.004 is thrown away and one dated
            // 10.008 is kept. A failed mkpath counts as "not yet".
            QDir(fresh).removeRecursively();
            const auto created = QDir().mkpath(fresh) ? UpdateFolders::creationDate(fresh) : std::nullopt;
            return created && *created > *stale;
        },
        waitMs));
    // Exactly the new folder's own date, which tests the edge: an entry created at the cutoff
    // stays.
    const Date cutoff = *UpdateFolders::creationDate(fresh);

    UpdateFolders::cleanUpStaleDownloads(cutoff, m_root);

    // System adds links whose target is missing, so no kind of leftover link escapes the list.
    QStringList left = QDir(m_root).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left,
        (QStringList{
            QStringLiteral("notes.txt"), QStringLiteral("other-folder"), QStringLiteral("stelvane-update-NEW")}));
    expectOutsideUntouched();
}

TEST_F(UpdateFoldersTest, CleanUpMakesItsOwnRootPrivateAndLeavesAnyOtherAlone)
{
    const QString folder = makeDownloadFolder(QStringLiteral("stelvane-update-OLD"));
    // A cutoff a minute after its creation makes the folder stale in each call below, so where it
    // survives, the root was the reason.
    const Date later = UpdateFolders::creationDate(folder)->addingSeconds(60);

    const QString linkedRoot = m_folder.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(m_root, linkedRoot));
    // The root is sound, but it is reached through a link, and that alone must stop the sweep.
    UpdateFolders::cleanUpStaleDownloads(later, linkedRoot);
    EXPECT_TRUE(QFileInfo::exists(folder));

    // Only root may give a folder away. The second chown takes it back, so that the last step
    // starts from a root the user owns.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(m_root).constData(), 65534, 65534), 0);
        UpdateFolders::cleanUpStaleDownloads(later, m_root);
        EXPECT_TRUE(QFileInfo::exists(folder));
        ASSERT_EQ(::chown(QFile::encodeName(m_root).constData(), ::geteuid(), ::getegid()), 0);
    }

    // Open to the group but still the user's own: the sweep narrows the mode to 0700 and then does
    // its work.
    ASSERT_EQ(::chmod(QFile::encodeName(m_root).constData(), 0770), 0);
    UpdateFolders::cleanUpStaleDownloads(later, m_root);
    EXPECT_FALSE(existsWithoutFollowing(folder));
    EXPECT_EQ(test::permissionBits(m_root), 0700);
    expectOutsideUntouched();
}

TEST_F(UpdateFoldersTest, DiscardRemovesOnlyADownloadFolderInTheRoot)
{
    const QString download = makeDownloadFolder(QStringLiteral("stelvane-update-A"));
    const QString otherName = inRoot(QStringLiteral("other-folder"));
    ASSERT_TRUE(QDir().mkpath(otherName));
    ASSERT_TRUE(writeFile(otherName + QStringLiteral("/Stelvane-1.2.0.tar.xz"), "release"));
    // No file is made in here, so the folder must still exist and be empty at the end.
    const QString outsideDownload = QDir(m_outside).filePath(QStringLiteral("stelvane-update-B"));
    ASSERT_TRUE(QDir().mkpath(outsideDownload));
    const QString plantedLink = inRoot(QStringLiteral("stelvane-update-L"));
    ASSERT_TRUE(QFile::link(m_outside, plantedLink));

    struct Row {
        const char* name;
        QString file;
        QString removed; // empty: nothing may go
    };
    // The download's own row comes last because the climbing path goes through that folder. From
    // stelvane-update-A the first ".." leads to the root and the second to the temporary folder,
    // so the path ends in outside/stelvane-update-B.
    const Row rows[] = {
        {"a folder with another name", otherName + QStringLiteral("/Stelvane-1.2.0.tar.xz"), {}},
        {"a download folder outside the root", outsideDownload + QStringLiteral("/Stelvane-1.2.0.tar.xz"), {}},
        {"a path that climbs out of a download folder",
            download + QStringLiteral("/../../outside/stelvane-update-B/Stelvane-1.2.0.tar.xz"), {}},
        {"the root itself", m_root + QStringLiteral("/Stelvane-1.2.0.tar.xz"), {}},
        {"a planted link named like a download", plantedLink + QStringLiteral("/canary"), plantedLink},
        {"a download folder in the root", download + QStringLiteral("/Stelvane-1.2.0.tar.xz"), download},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // discard is given the path of a file but removes the folder that holds it, or the link
        // standing in that folder's place.
        UpdateFolders::discard(row.file, m_root);
        EXPECT_TRUE(QFileInfo::exists(otherName));
        EXPECT_TRUE(QFileInfo::exists(outsideDownload));
        EXPECT_TRUE(QFileInfo::exists(m_root));
        if (!row.removed.isEmpty()) {
            // Must not follow: the planted link's target still exists, and only the link should be
            // gone.
            EXPECT_FALSE(existsWithoutFollowing(row.removed));
        }
    }
    EXPECT_TRUE(QDir(outsideDownload).isEmpty());
    // expectOutsideUntouched would fail here, as this test put a second folder beside the canary.
    EXPECT_EQ(readAll(m_canary), "keep");
}

TEST_F(UpdateFoldersTest, RemovesAFolderWhoseOwnerMayNotEnterIt)
{
    const QString folder = makeDownloadFolder(QStringLiteral("stelvane-update-LOCKED"));
    const QString locked = folder + QStringLiteral("/mount-1234ABCD");
    // With mode 0 the owner can neither list nor enter the folder, so an ordinary user's removal
    // has to change the mode first. Root is not held back by it.
    ASSERT_TRUE(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    EXPECT_TRUE(UpdateFolders::removeEntry(m_root, QStringLiteral("stelvane-update-LOCKED")));
    EXPECT_FALSE(existsWithoutFollowing(folder));
    expectOutsideUntouched();
}

TEST_F(UpdateFoldersTest, RemoveEntryTakesOnlyOnePlainName)
{
    // Empty, a dot name, or a name with a slash. The last one would resolve to the root itself if
    // it were followed.
    for (const char* name : {"", ".", "..", "../outside", "stelvane-update-A/.."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(UpdateFolders::removeEntry(m_root, QString::fromLatin1(name)));
    }
    // A plain name that does not exist is a success, since there is nothing left to remove.
    EXPECT_TRUE(UpdateFolders::removeEntry(m_root, QStringLiteral("stelvane-update-missing")));
    expectOutsideUntouched();
    EXPECT_TRUE(QFileInfo(m_root).isDir());
}

// The folder beside the running application is not private, so an entry seen as a directory
// may be a link by the time it is changed. A second thread keeps exchanging a directory that
// its owner may not write with a link to the outside folder while the entry is removed.
TEST_F(UpdateFoldersTest, RemovalBesideTheAppNeverChangesWhatALinkNames)
{
    const QString appFolder = m_folder.filePath(QStringLiteral("Applications"));
    ASSERT_TRUE(QDir().mkpath(appFolder));
    // The removals below work on names relative to this descriptor, as they would in a folder that
    // others can change.
    const Descriptor app(::open(QFile::encodeName(appFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(app.isOpen());
    const QByteArray target = QFile::encodeName(m_outside);
    // Without write permission, so that a mode change reaching the folder through the link shows
    // up as something other than 0555.
    ASSERT_EQ(::chmod(target.constData(), 0555), 0);

    ASSERT_EQ(::symlinkat(target.constData(), app.get(), "entry"), 0);
    // First without a race: the link goes, and its target keeps its mode.
    EXPECT_TRUE(UpdateFolders::removeEntryIn(app.get(), QStringLiteral("entry")));
    EXPECT_FALSE(existsWithoutFollowing(QDir(appFolder).filePath(QStringLiteral("entry"))));
    EXPECT_EQ(test::permissionBits(m_outside), 0555);

    // Up to 400 rounds, as one may miss the moment between look and change. The loop ends early
    // once the outside mode has changed, and the check after it reports that.
    for (int round = 0; round < 400 && test::permissionBits(m_outside) == 0555; ++round) {
        ASSERT_EQ(::mkdirat(app.get(), "entry", 0500), 0);
        ASSERT_EQ(::symlinkat(target.constData(), app.get(), "other"), 0);
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        std::thread swapper([&] {
            while (!stop.load()) {
                ::renameat2(app.get(), "entry", app.get(), "other", RENAME_EXCHANGE);
                // Counts attempts, not successes: once the removal has taken a name away, the
                // exchange fails and the loop goes on.
                ++swaps;
            }
        });
        // Waits for the first exchange attempt, so the removal starts while the other thread is
        // already running.
        while (swaps.load() == 0) {
            std::this_thread::yield();
        }
        // The result is ignored because the race may decide it either way; what counts is the
        // outside folder. No ASSERT may stand between the thread's start and its join, since
        // returning with a joinable thread would end the program.
        UpdateFolders::removeEntryIn(app.get(), QStringLiteral("entry"));
        stop = true;
        swapper.join();
        // With the thread joined the names hold still. Either may be gone already, which must
        // count as success, and the next round needs both free.
        ASSERT_TRUE(UpdateFolders::removeEntryIn(app.get(), QStringLiteral("entry")));
        ASSERT_TRUE(UpdateFolders::removeEntryIn(app.get(), QStringLiteral("other")));
    }
    EXPECT_EQ(test::permissionBits(m_outside), 0555);
    EXPECT_TRUE(QDir(appFolder).isEmpty());
    // Gives back write permission, without which an ordinary user's temporary folder could not
    // delete the canary.
    ASSERT_EQ(::chmod(target.constData(), 0755), 0);
    expectOutsideUntouched();
}

TEST_F(UpdateFoldersTest, JudgesTheCreationDateOfTheItemItself)
{
    const QString link = inRoot(QStringLiteral("stelvane-update-x"));
    ASSERT_TRUE(QFile::link(m_outside, link));
    const auto created = UpdateFolders::creationDate(link);
    ASSERT_TRUE(created.has_value());
    // The bound is inclusive: the link's own date counts as since, and a millisecond later does
    // not.
    EXPECT_TRUE(UpdateFolders::isCreatedSince(link, *created));
    EXPECT_FALSE(UpdateFolders::isCreatedSince(link, created->addingSeconds(0.001)));
    // A missing entry was created since no date at all, not even the earliest one.
    EXPECT_FALSE(UpdateFolders::isCreatedSince(inRoot(QStringLiteral("missing")), Date::distantPast()));

    const QString dangling = inRoot(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(inRoot(QStringLiteral("nowhere")), dangling));
    // Has a date only if the link itself is examined, as its target does not exist.
    EXPECT_TRUE(UpdateFolders::isCreatedSince(dangling, Date::distantPast()));
}

TEST(UpdateRootTest, MakesTheUsersRootPrivateAndRefusesAnyOther)
{
    // Fixes the modes of newly made entries whatever the runner's umask: a file asked for with
    // 0666 gets 0644, as the table expects.
    const test::ScopedUmask umask(022);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("target"));
    ASSERT_EQ(::mkdir(QFile::encodeName(target).constData(), 0750), 0);
    using Refusal = UpdateFolders::RootRefusal;
    // Turns the result into the form of a row's refusal, where empty means the root was accepted.
    const auto refusalOf = [](const std::expected<void, Refusal>& prepared) {
        return prepared ? std::nullopt : std::optional(prepared.error());
    };
    struct Row {
        const char* name;
        // Makes the root at the path; nothing leaves it missing.
        std::function<bool(const QString& root)> make;
        // Who the root must belong to: the effective user unless another is named.
        std::optional<uid_t> user;
        std::optional<Refusal> refusal;
        // The mode the root has afterwards (of the link's target for a link).
        int mode;
        // Set where making the root means giving it to another user.
        bool needsRoot = false;
    };
    const auto withMode
        = [](unsigned mode) { return [mode](const QString& root) { return test::makeFolderWithMode(root, mode); }; };
    // Accepted roots end at 0700 and refused ones keep the mode they had. The row "another user's"
    // needs no chown: it names the next user id as owner, so a runner with id 1000 makes a folder
    // of 1000 that is judged against 1001.
    const Row rows[] = {
        {"missing, with missing parents", {}, std::nullopt, std::nullopt, 0700},
        {"private already", withMode(0700), std::nullopt, std::nullopt, 0700},
        {"the user's, open to the group", withMode(0770), std::nullopt, std::nullopt, 0700},
        {"the user's, readable by all", withMode(0755), std::nullopt, std::nullopt, 0700},
        {"the user's, closed to its owner", withMode(0), std::nullopt, std::nullopt, 0700},
        {"a link to a folder of the user's", [&](const QString& root) { return QFile::link(target, root); },
            std::nullopt, Refusal::unusable, 0750},
        {"a file", [](const QString& root) { return writeFile(root, "x"); }, std::nullopt, Refusal::unusable, 0644},
        {"another user's", withMode(0770), ::geteuid() + 1, Refusal::foreign, 0770},
        {"really another user's", [](const QString& root) { return test::makeFolderOfNobody(root, 0750); },
            std::nullopt, Refusal::foreign, 0750, true},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (test::skipsWithoutRoot(row.name, row.needsRoot)) {
            continue;
        }
        // A fresh cache folder for each row that runs, so none sees another's root and the first
        // finds its parents missing.
        const QString root = folder.filePath(QStringLiteral("cache-%1/app/updates").arg(index++));
        if (row.make) {
            // Makes only the parents; the row decides what stands at the root itself.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(root).absolutePath()));
            ASSERT_TRUE(row.make(root));
        }
        const auto prepared
            = row.user ? UpdateFolders::preparePrivateRoot(root, *row.user) : UpdateFolders::preparePrivateRoot(root);
        EXPECT_EQ(refusalOf(prepared), row.refusal);
        EXPECT_EQ(test::permissionBits(root), row.mode);
        // isPrivateRoot is asked without the row's user, so for "another user's" it is the
        // untouched 0770 that must make it answer no.
        EXPECT_EQ(UpdateFolders::isPrivateRoot(root), !row.refusal.has_value());
    }
    // The linked folder keeps its mode, so the refusal came before any change through the link.
    EXPECT_EQ(test::permissionBits(target), 0750);

    EXPECT_EQ(refusalOf(UpdateFolders::preparePrivateRoot(QStringLiteral("relative/updates"))), Refusal::unusable);
    // A relative path must be refused before anything is made in the working directory.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative")));
}

} // namespace
} // namespace stelvane
