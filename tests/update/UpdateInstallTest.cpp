#include "app/update/UpdateInstall.h"
#include "app/update/BundleFileList.h"
#include "app/update/BundleInfo.h"
#include "app/update/ToolRunner.h"
#include "app/update/UpdateFolders.h"

#include "tests/support/AnswerOf.h"
#include "tests/support/TestArchive.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigningKey.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace stelvane {
namespace {

using test::infoPlist;
using test::readAll;
using test::TestArchive;
using test::TestSigningKey;
using test::writeFile;

const QString team = BundleSignature::builtInRequirement().teamIdentifier;
const QString identifier = BundleInfo::applicationIdentifier.toString();

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder playing the one that holds the running application, with the running bundle in it;
// a private update root with one download folder; a release made from a bundle built on disk;
// and an outside folder with a canary.
class UpdateInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_apps = path("apps");
        m_running = path("apps/Stelvane.app");
        makeBundle(m_running, identifier, QStringLiteral("1.0.0"), "old");
        const QString root = path("updates");
        ASSERT_TRUE(UpdateFolders::preparePrivateRoot(root));
        m_download = QDir(root).filePath(UpdateFolders::newDownloadFolderName());
        ASSERT_EQ(::mkdir(QFile::encodeName(m_download).constData(), 0700), 0);
        m_archive = QDir(m_download).filePath(QStringLiteral("Stelvane-2.0.0.tar.xz"));
        ASSERT_TRUE(QDir().mkpath(path("outside")));
        ASSERT_TRUE(writeFile(path("outside/canary"), "keep"));
        m_options.requirement = BundleSignature::builtInRequirement();
        m_options.requirement.publicKey = m_key.publicKey();
    }

    QString path(const char* relative) const { return m_folder.filePath(QString::fromUtf8(relative)); }

    static void makeBundle(
        const QString& bundle, const QString& bundleIdentifier, const QString& version, const QByteArray& program)
    {
        ASSERT_TRUE(test::makeBundle(bundle, bundleIdentifier, version, program));
    }

    // A signed release bundle in its own folder under source, archived with that folder's name;
    // repack, when given, changes the bundle between signing and archiving.
    void makeRelease(const QString& version, const TestSigningKey* key = nullptr, const QString& signedTeam = team,
        const char* nameInArchive = "Stelvane.app", const std::function<void(const QString&)>& repack = {})
    {
        const QString bundle = sourceBundle();
        QDir(path("source")).removeRecursively();
        makeBundle(bundle, identifier, version, "new");
        if (key) {
            ASSERT_TRUE(BundleSignature::sign(bundle, key->get(), signedTeam, identifier).has_value());
        }
        if (repack) {
            repack(bundle);
        }
        ASSERT_TRUE(TestArchive(TestArchive::Compression::xz).tree(bundle, nameInArchive).writeTo(m_archive));
    }
    void makeSignedRelease(const QString& version = QStringLiteral("2.0.0")) { makeRelease(version, &m_key); }
    // A signed release whose bundle folder has the given mode in the archive.
    void makeSignedReleaseWithFolderMode(mode_t mode)
    {
        makeRelease(QStringLiteral("2.0.0"), &m_key, team, "Stelvane.app",
            [mode](const QString& bundle) { ASSERT_EQ(::chmod(QFile::encodeName(bundle).constData(), mode), 0); });
    }
    QString sourceBundle() const { return path("source/Stelvane.app"); }

    // The permission bits of the item at path, not following a link; -1 when it cannot be read.
    static int modeOf(const QString& path)
    {
        struct stat status{};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }

    UpdateInstall::Result installAs(const QString& runningBundle, const QString& version = QStringLiteral("2.0.0"))
    {
        return UpdateInstall::installSynchronously(m_archive, version, runningBundle, m_options);
    }

    // The staged names beside the app whose program reads program.
    QStringList stagedHolding(const QByteArray& program) const
    {
        QStringList names;
        for (const QString& name : namesIn(m_apps)) {
            if (name.startsWith(UpdateInstall::stagedPrefix)
                && readAll(QDir(m_apps).filePath(name + QStringLiteral("/bin/stelvane"))) == program) {
                names.append(name);
            }
        }
        return names;
    }

    void expectNoTraces() const
    {
        EXPECT_EQ(namesIn(m_download), QStringList{QFileInfo(m_archive).fileName()});
        EXPECT_EQ(namesIn(m_apps), QStringList{QStringLiteral("Stelvane.app")});
        EXPECT_EQ(readAll(path("outside/canary")), "keep");
    }
    void expectRunningUntouched() const
    {
        EXPECT_EQ(readAll(m_running + QStringLiteral("/bin/stelvane")), "old");
        EXPECT_EQ(BundleInfo::readBundle(m_running)->shortVersion(), QStringLiteral("1.0.0"));
    }

    QTemporaryDir m_folder;
    QString m_apps;
    QString m_running;
    QString m_download;
    QString m_archive;
    TestSigningKey m_key;
    UpdateInstall::Options m_options;
};

TEST_F(UpdateInstallTest, InstallsTheNewBundleInPlaceAndAnswersOnTheMainThread)
{
    makeSignedRelease();
    UpdateManifest manifest;
    manifest.version = QStringLiteral("2.0.0");
    const auto answer = test::answerOf<UpdateInstall::Result>(
        [&](QObject* context, std::function<void(UpdateInstall::Result)> done) {
            UpdateInstall::install(m_archive, manifest, m_running, m_options, context, std::move(done));
        },
        60'000);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value()) << qPrintable(toRaw(answer->error()));
    EXPECT_EQ(readAll(m_running + QStringLiteral("/bin/stelvane")), "new");
    EXPECT_EQ(BundleInfo::readBundle(m_running)->shortVersion(), QStringLiteral("2.0.0"));
    EXPECT_TRUE(BundleSignature::check(m_running, m_options.requirement).has_value());
    expectNoTraces();
}

TEST_F(UpdateInstallTest, TheInstalledBundleKeepsItsSignedModesAndOnlyItsOwnerWritesItsFolder)
{
    // The bundle's own folder is no listed item, so the archive's mode for it is not carried over.
    makeSignedReleaseWithFolderMode(0700);
    ASSERT_TRUE(installAs(m_running).has_value());
    EXPECT_EQ(modeOf(m_running), 0755);
    for (const char* item : {"bin", "bin/stelvane", "lib", "lib/libcue.so.1", "Contents/Info.plist",
             "Contents/_CodeSignature", BundleFileList::listPath.data(), BundleFileList::signaturePath.data()}) {
        SCOPED_TRACE(item);
        const QString relative = QString::fromLatin1(item);
        const int mode = modeOf(QDir(m_running).filePath(relative));
        EXPECT_EQ(mode, modeOf(QDir(sourceBundle()).filePath(relative)));
        EXPECT_EQ(mode & (S_IWGRP | S_IWOTH), 0);
    }
    EXPECT_EQ(modeOf(m_running + QStringLiteral("/bin/stelvane")), 0755);
    EXPECT_TRUE(BundleSignature::check(m_running, m_options.requirement).has_value());
    expectNoTraces();
}

TEST_F(UpdateInstallTest, AnArchiveWithoutTheExpectedBundleIsTheWrongApp)
{
    const struct {
        const char* name;
        std::function<void()> release;
        const char* version;
    } rows[] = {
        {"bundle under another name", [&] { makeRelease(QStringLiteral("2.0.0"), &m_key, team, "Other.app"); },
            "2.0.0"},
        {"bundle as a link",
            [&] {
                const QString bundle = path("source/Other.app");
                QDir(path("source")).removeRecursively();
                makeBundle(bundle, identifier, QStringLiteral("2.0.0"), "new");
                ASSERT_TRUE(BundleSignature::sign(bundle, m_key.get(), team, identifier).has_value());
                ASSERT_TRUE(
                    TestArchive().tree(bundle, "Other.app").link("Stelvane.app", "Other.app").writeTo(m_archive));
            },
            "2.0.0"},
        {"two-part version against three", [&] { makeSignedRelease(QStringLiteral("1.2")); }, "1.2.0"},
        {"another identifier",
            [&] {
                const QString bundle = path("source/Stelvane.app");
                QDir(path("source")).removeRecursively();
                makeBundle(bundle, QStringLiteral("global.orrowin.other"), QStringLiteral("2.0.0"), "new");
                ASSERT_TRUE(BundleSignature::sign(bundle, m_key.get(), team, identifier).has_value());
                ASSERT_TRUE(TestArchive().tree(bundle, "Stelvane.app").writeTo(m_archive));
            },
            "2.0.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.release();
        const auto result = installAs(m_running, QString::fromLatin1(row.version));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), InstallFailure::wrongApp);
        expectNoTraces();
        expectRunningUntouched();
    }
}

TEST_F(UpdateInstallTest, ABundleThatFailsItsSignatureIsNeverCopiedBesideTheApp)
{
    const TestSigningKey otherKey;
    const struct {
        const char* name;
        std::function<void()> release;
    } rows[] = {
        {"another key", [&] { makeRelease(QStringLiteral("2.0.0"), &otherKey); }},
        {"another team", [&] { makeRelease(QStringLiteral("2.0.0"), &m_key, QStringLiteral("OTHERTEAM1")); }},
        {"unsigned", [&] { makeRelease(QStringLiteral("2.0.0")); }},
        {"signed, then repacked with its folder open to all", [&] { makeSignedReleaseWithFolderMode(0777); }},
        {"signed, then repacked with its folder open to the group", [&] { makeSignedReleaseWithFolderMode(0775); }},
        {"no key configured",
            [&] {
                makeSignedRelease();
                m_options.requirement.publicKey.clear();
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int copies = 0;
        m_options.runTool = [&](const QString&, const QStringList&, std::chrono::milliseconds) { return ++copies > 0; };
        row.release();
        const auto result = installAs(m_running);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), InstallFailure::signature);
        EXPECT_EQ(copies, 0);
        expectNoTraces();
        expectRunningUntouched();
    }
}

TEST_F(UpdateInstallTest, ALocationThatCannotBeReplacedIsRefusedBeforeAnythingIsCopied)
{
    makeSignedRelease();
    const QString plainFolder = path("apps/Stelvane");
    const QString translocated = path("AppTranslocation/D1E2/Stelvane.app");
    ASSERT_TRUE(QDir().mkpath(plainFolder));
    ASSERT_TRUE(QDir().mkpath(translocated));
    const struct {
        const char* name;
        QString running;
        std::function<bool(const QString&)> isWritable;
    } rows[] = {
        {"folder not writable", m_running, [&](const QString& item) { return item != m_apps; }},
        {"bundle not writable", m_running, [&](const QString& item) { return item != m_running; }},
        {"no .app", plainFolder, {}},
        {"translocated", translocated, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int copies = 0;
        m_options.isWritable = row.isWritable;
        m_options.runTool = [&](const QString&, const QStringList&, std::chrono::milliseconds) { return ++copies > 0; };
        const auto result = installAs(row.running);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), InstallFailure::notReplaceable);
        EXPECT_EQ(copies, 0);
        EXPECT_EQ(namesIn(m_download), QStringList{QFileInfo(m_archive).fileName()});
        expectRunningUntouched();
    }
    EXPECT_TRUE(UpdateInstall::canReplace(m_running));
    EXPECT_EQ(namesIn(m_apps), (QStringList{QStringLiteral("Stelvane"), QStringLiteral("Stelvane.app")}));
}

TEST_F(UpdateInstallTest, LeftoversBesideTheAppAreRemovedWithoutFollowingLinks)
{
    makeSignedRelease();
    const QString leftover = path("apps/.Stelvane-update-0a1b2c3d.app");
    ASSERT_TRUE(QDir().mkpath(leftover + QStringLiteral("/bin")));
    ASSERT_TRUE(writeFile(leftover + QStringLiteral("/bin/stelvane"), "stale"));
    ASSERT_TRUE(QFile::link(path("outside"), path("apps/.Stelvane-update-4e5f6a7b.app")));
    ASSERT_TRUE(installAs(m_running).has_value());
    expectNoTraces();
    EXPECT_EQ(namesIn(path("outside")), QStringList{QStringLiteral("canary")});
}

TEST_F(UpdateInstallTest, AnUnsafeArchiveIsRefusedAsMountAndLeavesNoMountPoint)
{
    const QByteArray canary = QFile::encodeName(path("outside/canary"));
    const struct {
        const char* name;
        std::function<bool()> write;
        ArchiveExtraction::Limits limits = {};
    } rows[] = {
        {"absolute name", [&] { return TestArchive().folder("Stelvane.app").file(canary, "x").writeTo(m_archive); }},
        {"parent component",
            [&] {
                return TestArchive().folder("Stelvane.app").file("../../../outside/canary", "x").writeTo(m_archive);
            }},
        {"escaping link",
            [&] {
                return TestArchive().folder("Stelvane.app").link("Stelvane.app/lib", "../../..").writeTo(m_archive);
            }},
        {"too many entries",
            [&] { return TestArchive().folder("Stelvane.app").folder("Stelvane.app/bin").writeTo(m_archive); },
            {.maxEntries = 1}},
        {"not an archive", [&] { return writeFile(m_archive, QByteArray(4096, 'x')); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.write());
        m_options.limits = row.limits;
        const auto result = installAs(m_running);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), InstallFailure::mount);
        expectNoTraces();
        expectRunningUntouched();
    }
}

TEST_F(UpdateInstallTest, AFailedCopyIsDropped)
{
    makeSignedRelease();
    // The copy runs, then the tool reports failure, as one killed half-way would.
    m_options.runTool = [](const QString& tool, const QStringList& arguments, std::chrono::milliseconds) {
        QProcess::execute(tool, arguments);
        return false;
    };
    const auto result = installAs(m_running);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), InstallFailure::copy);
    expectNoTraces();
    expectRunningUntouched();
}

// A power cut must never leave the app's path empty or holding half a bundle: the exchange is
// tried on throwaway folders before anything is staged, the copy is flushed before it is
// exchanged with the running bundle, and the exchange before the old bundle is removed.
TEST_F(UpdateInstallTest, TheSwapIsOneFlushedExchangeOrNothingIsStaged)
{
    makeSignedRelease();
    const QString probe = QStringLiteral("probe exchange");
    const QString flushCopy = QStringLiteral("flush copy");
    const QString exchange = QStringLiteral("exchange");
    const QString flushFolder = QStringLiteral("flush folder");
    const struct {
        const char* name;
        int probeError;
        int flushCopyError;
        int exchangeError;
        int flushFolderError;
        std::optional<InstallFailure> failure;
        QStringList steps;
    } rows[] = {
        {"exchanged", 0, 0, 0, 0, std::nullopt, {probe, flushCopy, exchange, flushFolder}},
        {"exchange refused by the filesystem", EINVAL, 0, 0, 0, InstallFailure::notReplaceable, {probe}},
        {"exchange unknown to the kernel", ENOSYS, 0, 0, 0, InstallFailure::notReplaceable, {probe}},
        {"copy not flushed", 0, EIO, 0, 0, InstallFailure::copy, {probe, flushCopy}},
        {"exchange fails", 0, 0, EBUSY, 0, InstallFailure::swap, {probe, flushCopy, exchange}},
        {"exchange not flushed", 0, 0, 0, EIO, std::nullopt, {probe, flushCopy, exchange, flushFolder}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList steps;
        int copies = 0;
        bool oldKeptUntilFlushed = false;
        const auto runningName = QFile::encodeName(QFileInfo(m_running).fileName());
        m_options.runTool = [&](const QString& tool, const QStringList& arguments, std::chrono::milliseconds timeout) {
            ++copies;
            return runTool(tool, arguments, timeout);
        };
        m_options.rename = [&](int folderFd, const char* from, const char* to, unsigned flags) {
            EXPECT_EQ(flags, unsigned{RENAME_EXCHANGE});
            const bool swap = runningName == to;
            steps.append(swap ? exchange : probe);
            const int error = swap ? row.exchangeError : row.probeError;
            return error != 0 ? error : (::renameat2(folderFd, from, folderFd, to, flags) == 0 ? 0 : errno);
        };
        m_options.flushFilesystem = [&](int) {
            steps.append(flushCopy);
            return row.flushCopyError;
        };
        m_options.flushFolder = [&](int) {
            steps.append(flushFolder);
            oldKeptUntilFlushed = stagedHolding("old").size() == 1;
            return row.flushFolderError;
        };

        const auto result = installAs(m_running);
        EXPECT_EQ(steps, row.steps);
        if (row.failure) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *row.failure);
            EXPECT_EQ(copies, row.failure == InstallFailure::notReplaceable ? 0 : 1);
            expectRunningUntouched();
            expectNoTraces();
            continue;
        }
        ASSERT_TRUE(result.has_value()) << qPrintable(toRaw(result.error()));
        EXPECT_TRUE(oldKeptUntilFlushed);
        EXPECT_EQ(readAll(m_running + QStringLiteral("/bin/stelvane")), "new");
        // An exchange that may not be on the disk keeps the old bundle, as a leftover.
        const QStringList kept = stagedHolding("old");
        EXPECT_EQ(kept.size(), row.flushFolderError != 0 ? 1 : 0);
        for (const QString& name : kept) {
            ASSERT_TRUE(QDir(QDir(m_apps).filePath(name)).removeRecursively());
        }
        ASSERT_TRUE(QDir(m_running).removeRecursively());
        makeBundle(m_running, identifier, QStringLiteral("1.0.0"), "old");
        expectNoTraces();
    }
}

TEST_F(UpdateInstallTest, TheBuildsOwnBundleInstallsOverACopyOfItself)
{
    const QString built = QStringLiteral(STELVANE_BINARY_DIR "/Stelvane.app");
    const QString source = path("source/Stelvane.app");
    ASSERT_TRUE(QDir(m_running).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(path("source")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), built, m_running}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), built, source}), 0);
    const QString info = source + QStringLiteral("/Contents/Info.plist");
    QByteArray content = readAll(info);
    ASSERT_TRUE(content.contains("<string>" STELVANE_VERSION "</string>"));
    content.replace("<string>" STELVANE_VERSION "</string>", "<string>99.1.0</string>");
    ASSERT_TRUE(writeFile(info, content));
    ASSERT_TRUE(BundleSignature::sign(source, m_key.get(), team, identifier).has_value());
    ASSERT_TRUE(TestArchive(TestArchive::Compression::gzip).tree(source, "Stelvane.app").writeTo(m_archive));

    ASSERT_TRUE(installAs(m_running, QStringLiteral("99.1.0")).has_value());
    QProcess program;
    program.start(m_running + QStringLiteral("/bin/stelvane"), {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForFinished(60'000));
    EXPECT_EQ(program.readAllStandardOutput().trimmed(), "Stelvane 99.1.0");
    expectNoTraces();
}

TEST(UpdateInstallRules, DirectoryAndBundleChecks)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bundle = folder.filePath(QStringLiteral("Stelvane.app"));
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents")));
    ASSERT_TRUE(QFile::link(bundle, folder.filePath(QStringLiteral("Alias.app"))));
    EXPECT_TRUE(UpdateInstall::isDirectory(bundle));
    EXPECT_FALSE(UpdateInstall::isDirectory(folder.filePath(QStringLiteral("Alias.app"))));
    EXPECT_FALSE(UpdateInstall::isDirectory(folder.filePath(QStringLiteral("missing"))));

    EXPECT_EQ(UpdateInstall::verifyBundle(bundle, QStringLiteral("2.0.0")).error(), InstallFailure::wrongApp);
    ASSERT_TRUE(
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(identifier, QStringLiteral("2.0.0"))));
    EXPECT_TRUE(UpdateInstall::verifyBundle(bundle, QStringLiteral("2.0.0")).has_value());
    for (const char* version : {"2.0", "2.0.0.0", " 2.0.0", ""}) {
        EXPECT_FALSE(UpdateInstall::verifyBundle(bundle, QString::fromLatin1(version)).has_value()) << version;
    }
}

} // namespace
} // namespace stelvane
