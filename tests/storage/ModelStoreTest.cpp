/*
 * Opens ModelStore on real files in a temporary folder and checks which store results, what the
 * flags and the log say about it, and what is left on disk. The fixture lays out a group folder
 * and a data folder; its open() hands them to ModelStore::makeContainer with defaults that live as
 * long as the test, so a second opening sees the migration key set by the first. Tests put files
 * in place, open, then compare row counts, digests, permissions or directory entries. Tables of
 * cases vary legacy rows, cloud settings and refusing factories, and loops put entries of the
 * wrong kind where a store or side file belongs.
 */
#include "app/storage/ModelStore.h"
#include "app/foundation/MemoryDefaults.h"
#include "tests/storage/StoreFixtures.h"
#include "tests/support/WrongKindFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace stelvane {
namespace {

using test::SideFiles;
using test::writeLegacyStore;
using OpenFlag = ModelStore::OpenFlag;

// An unreadable or missing file gives an empty array. That differs from the digest of an empty
// file, which has 32 bytes like any other SHA-256 digest.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every file of a folder with its content digest and modification time.
QStringList folderState(const QString& folder)
{
    QStringList state;
    // Sorting by name makes two lists of the same folder comparable entry by entry, and a file
    // that appeared or vanished shows as a different list.
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        state.append(entry.fileName() + u' ' + QString::fromLatin1(fileDigest(entry.filePath()).toHex()) + u' '
            + QString::number(entry.lastModified().toMSecsSinceEpoch()));
    }
    return state;
}

// Gives -1 when the fetch fails, so a store that cannot be read is not mistaken for one with 0
// sessions. The count comes from the fetched records, hence the fetch without their series.
qint64 sessionCount(ModelContainer& container)
{
    auto sessions = container.mainContext().fetch(SessionFetch::all().withoutSeries());
    return sessions ? static_cast<qint64>(sessions->size()) : -1;
}

// What may stand where a store or one of its side files belongs. A store has no size limit, so a
// large file is no wrong kind for it.
std::vector<test::WrongKindFile> wrongKindsOfStore()
{
    auto kinds = test::wrongKindFiles();
    // The kinds are told apart only by their display name, so rewording "over the limit" in the
    // shared list would bring the large file back into these tests, where a store of that size is
    // expected to be acceptable.
    std::erase_if(kinds, [](const test::WrongKindFile& kind) {
        return std::string_view(kind.name).find("over the limit") != std::string_view::npos;
    });
    return kinds;
}

// What stands at a path, its links not followed: the kind, and where a link leads.
QString entryAt(const QString& path)
{
    // lstat describes the link itself, while stat would describe what it leads to. The type is
    // written in octal, so a link reads as "120000 " and its target; for other kinds nothing
    // follows the space. Contents are not compared.
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return QStringLiteral("nothing");
    }
    return QString::number(status.st_mode & S_IFMT, 8) + u' ' + QFile::symLinkTarget(path);
}

// Gives each test its own folders and defaults. The paths are computed on demand from m_root, so
// they stay valid after startAfresh has removed and remade the folders.
class ModelStoreTest : public ::testing::Test {
protected:
    QString dataFolder() const { return m_root.filePath(QStringLiteral("data")); }
    QString groupFolder() const { return m_root.filePath(QStringLiteral("group")); }
    // The order is the order of preference: the group folder's store comes first, then the data
    // folder's. groupLegacy() and dataLegacy() rely on both being present at index 0 and 1.
    QStringList candidates() const { return ModelStore::legacyStoreCandidates(groupFolder(), dataFolder()); }
    QString groupLegacy() const { return candidates().at(0); }
    QString dataLegacy() const { return candidates().at(1); }
    // Written out instead of asked of ModelStore::storeLocation, so that the test of that function
    // compares it with an independent value.
    QString destination() const { return dataFolder() + QStringLiteral("/global.orrowin.stelvane.mac/Stelvane.store"); }

    void SetUp() override
    {
        // A failed assertion here keeps the test body from running. The folders must exist
        // beforehand because some tests create files in them directly with QFile, which makes no
        // missing folders.
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(groupLegacy()).path()));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(destination()).path()));
    }

    // Runs the whole opening with this fixture's folders. The factory decides whether a
    // configuration opens, and the last argument supplies the store's place. Each call shares the
    // same defaults, so the order of calls within a test matters.
    ModelStore::OpenedStore open(
        bool cloudAllowed = false, const ModelStore::ContainerFactory& factory = ModelStore::openLocalOnly)
    {
        const QString data = dataFolder();
        return ModelStore::makeContainer(
            candidates(), defaults, cloudAllowed, factory, [data] { return ModelStore::storeLocation(data); });
    }

    // A key that was never set and one set to false both read as false here.
    bool migratedKey() const { return defaults.boolValue(ModelStore::legacyMigratedKey).value_or(false); }

    // Empty store and legacy folders and a key that was never set, for one case of a table.
    void startAfresh()
    {
        // The second candidate lies directly in the data folder, so removing its folder takes the
        // store's folder with it. SetUp must therefore run after the removals to make both folders
        // again.
        for (const QString& legacy : candidates()) {
            QDir(QFileInfo(legacy).path()).removeRecursively();
        }
        QDir(QFileInfo(destination()).path()).removeRecursively();
        SetUp();
        defaults.remove(ModelStore::legacyMigratedKey);
    }

    QTemporaryDir m_root;
    // Holds the migration key and the cloud setting in memory, so no test depends on settings left
    // by another.
    MemoryDefaults defaults;
};

TEST_F(ModelStoreTest, StoreLocationIsInItsOwnFolderAndFailsWhenTheFolderCannotBeMade)
{
    EXPECT_EQ(ModelStore::storeLocation(dataFolder()), destination());

    // A plain file stands where the data folder is expected, so the store's own folder cannot be
    // created below it and the location has to come back as an error.
    const QString blocker = m_root.filePath(QStringLiteral("plain-file"));
    test::executeOn(blocker, "SELECT 1"); // any file where a folder should be
    EXPECT_FALSE(ModelStore::storeLocation(blocker).has_value());
}

TEST_F(ModelStoreTest, LegacyCandidatesLeaveOutUnknownFolders)
{
    EXPECT_EQ(candidates(),
        (QStringList{groupFolder() + QStringLiteral("/Library/Application Support/default.store"),
            dataFolder() + QStringLiteral("/default.store")}));
    // An unknown folder is dropped, not replaced by a path made from an empty string, and the
    // candidate that remains keeps its usual path. With both unknown there is nothing to migrate
    // from.
    EXPECT_EQ(ModelStore::legacyStoreCandidates(std::nullopt, dataFolder()), QStringList{dataLegacy()});
    EXPECT_TRUE(ModelStore::legacyStoreCandidates(std::nullopt, std::nullopt).isEmpty());
}

// One starting state on disk and the result expected from opening it. For the three row counts, 0
// means a store file without sessions, which is a different case from -1, where no file is
// written.
struct MigrationCase {
    const char* name;
    int groupLegacyRows; // -1: no file
    int dataLegacyRows;
    int destinationRows;
    bool migrated;
    // Compared with sessionCount(), whose -1 for a failed fetch matches no row of the table.
    qint64 rowsAfterOpening;
    // Last and with a default, so that only the case about sessions still in the log has to name
    // it.
    SideFiles destinationSideFiles = SideFiles::checkpointed;
};

class MigrationTest : public ModelStoreTest, public ::testing::WithParamInterface<MigrationCase> { };

TEST_P(MigrationTest, CopiesTheFirstLegacyStoreWithSessionsIntoAnEmptyPlace)
{
    // The files are written before open() because the choice between copying and keeping is made
    // during that one call.
    const MigrationCase& row = GetParam();
    if (row.groupLegacyRows >= 0) {
        writeLegacyStore(groupLegacy(), row.groupLegacyRows);
    }
    if (row.dataLegacyRows >= 0) {
        writeLegacyStore(dataLegacy(), row.dataLegacyRows);
    }
    if (row.destinationRows >= 0) {
        writeLegacyStore(destination(), row.destinationRows, row.destinationSideFiles);
    }

    auto opened = open();

    EXPECT_EQ(opened.flags, ModelStore::OpenFlags());
    // The key records that a copy was made, not that a search took place: with no legacy sessions,
    // or with a destination that has its own, it stays false.
    EXPECT_EQ(migratedKey(), row.migrated);
    EXPECT_EQ(sessionCount(*opened.container), row.rowsAfterOpening);
    // The legacy stores themselves are never touched.
    if (row.groupLegacyRows >= 0) {
        EXPECT_EQ(ModelStore::legacyRowCount(groupLegacy()), row.groupLegacyRows);
    }
}

// With 3 sessions in the group folder and 5 in the data folder the result is 3, so the first
// candidate wins and the two are not merged into 8. With 0 and 5 the result is 5, because a store
// without sessions does not count as found. A destination with 2 keeps its 2 even though 3 could
// be copied.
INSTANTIATE_TEST_SUITE_P(Cases, MigrationTest,
    ::testing::Values(MigrationCase{"noLegacyStore", -1, -1, -1, false, 0},
        MigrationCase{"emptyLegacyStore", 0, -1, -1, false, 0}, MigrationCase{"legacyCopied", 3, -1, -1, true, 3},
        MigrationCase{"destinationWithRowsKept", 3, -1, 2, false, 2},
        // A store whose last run ended without a checkpoint holds its sessions in the log.
        MigrationCase{"destinationWithRowsInItsLogKept", 3, -1, 2, false, 2, SideFiles::leftBehind},
        MigrationCase{"emptyDestinationReplaced", 3, -1, 0, true, 3},
        MigrationCase{"bothCandidatesGroupWins", 3, 5, -1, true, 3},
        MigrationCase{"dataFolderLegacyCopied", -1, 5, -1, true, 5},
        MigrationCase{"emptyGroupLegacyFallsThrough", 0, 5, -1, true, 5}),
    [](const ::testing::TestParamInfo<MigrationCase>& param) { return std::string(param.param.name); });

TEST_F(ModelStoreTest, CopiesSideFilesAndOpensTheRowsThatLiveOnlyInTheLog)
{
    // These sessions are still in the write-ahead log, so copying the main file alone would lose
    // them. The two assertions below make sure that the side files exist to be copied.
    writeLegacyStore(groupLegacy(), 4, SideFiles::leftBehind);
    ASSERT_TRUE(QFileInfo::exists(groupLegacy() + QStringLiteral("-wal")));
    ASSERT_TRUE(QFileInfo::exists(groupLegacy() + QStringLiteral("-shm")));
    // An empty destination with a stale log of its own.
    writeLegacyStore(destination(), 0);
    // If this log survived beside the copied main file, the pair would not belong together. The
    // digests below show that the legacy log took its place.
    QFile stale(destination() + QStringLiteral("-wal"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    {
        test::LogCapture log;
        // Called directly and not through open(), so the copied files can be examined before
        // SQLite has opened them.
        ASSERT_TRUE(ModelStore::migrateLegacyStore(groupLegacy(), destination()));
        EXPECT_TRUE(log.contains(QStringLiteral("Copied legacy default.store to ") + destination()));
    }
    // This comparison has to come before open(), since opening a store in WAL mode may change its
    // log and index.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        EXPECT_EQ(fileDigest(destination() + suffix), fileDigest(groupLegacy() + suffix)) << qPrintable(suffix);
    }

    // The direct copy did not touch the defaults, so the migration key is still unset. The opening
    // finds 4 sessions at the destination and keeps them.
    auto opened = open();
    EXPECT_EQ(sessionCount(*opened.container), 4);
    auto sessions = opened.container->mainContext().fetch(SessionFetch::all());
    // The fetch returns the newest session first. Of the four rows that is the one starting 4 *
    // 3600 = 14400 seconds after 700000000, as the start date below confirms.
    ASSERT_TRUE(sessions.has_value());
    // Columns the earlier release left NULL read as the record's defaults.
    const PostureSession& newest = sessions->front().session;
    EXPECT_EQ(newest.sensitivity(), SensitivityLevel::strict);
    EXPECT_EQ(newest.averageNeckLoadKg, 5.4);
    EXPECT_EQ(newest.goodPostureDuration, 60.0);
    EXPECT_EQ(newest.warningCount, 0);
    EXPECT_EQ(newest.startDate, Date{700000000.0 + 4 * 3600});
    EXPECT_FALSE(newest.id.isNull());
}

// Declared ahead because the two types need each other: the case holds a function taking the
// fixture, and the fixture's base class is built from the case.
class StorePrivacyTest;

struct PrivacyCase {
    const char* name;
    std::function<void(StorePrivacyTest&)> before; // what is there before the store opens
};

// The functions in the table are not members of the fixture, so the protected paths they use are
// made public here.
class StorePrivacyTest : public ModelStoreTest, public ::testing::WithParamInterface<PrivacyCase> {
public:
    using ModelStoreTest::destination;
    using ModelStoreTest::groupLegacy;
};

TEST_P(StorePrivacyTest, FolderAndFilesAreOwnerOnlyUnderTheUsualUmask)
{
    // Under 022 new files would normally become 0644 and folders 0755. A result of 0600 and 0700
    // therefore comes from the store's own handling and not from the environment of the test run.
    const test::ScopedUmask umask(022);
    // Runs after the umask is set, so that files prepared here start out with the usual, wider
    // permissions.
    GetParam().before(*this);

    auto opened = open();
    ASSERT_EQ(opened.flags, ModelStore::OpenFlags());
    // A save brings the log and its index into being if they were not there yet.
    opened.container->mainContext().insert(PostureSession{});
    ASSERT_TRUE(opened.container->mainContext().save().has_value());

    // Checked while the container is still open, because SQLite normally deletes the log and its
    // index when the last connection closes.
    EXPECT_EQ(test::permissionBits(QFileInfo(destination()).path()), 0700);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        EXPECT_EQ(test::permissionBits(destination() + suffix), 0600) << qPrintable(suffix);
    }
}

// The three cases reach the destination by different routes: the folder is made anew, files are
// already there, or they are copied from a legacy store. Each must end with the same permissions.
INSTANTIATE_TEST_SUITE_P(Cases, StorePrivacyTest,
    ::testing::Values(
        PrivacyCase{"newStore",
            [](StorePrivacyTest& fixture) { QDir(QFileInfo(fixture.destination()).path()).removeRecursively(); }},
        // Left by an earlier release, its folder and files readable by everyone.
        PrivacyCase{"existingStore",
            [](StorePrivacyTest& fixture) {
                writeLegacyStore(fixture.destination(), 2, SideFiles::leftBehind);
                // Owner may do everything, others may read and enter: 0705, so the opening has to
                // tighten a folder that already exists.
                QFile::setPermissions(QFileInfo(fixture.destination()).path(),
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                        | QFileDevice::ExeOther);
                // Without this check the case could pass for the wrong reason, with a log that was
                // owner-only from the beginning.
                ASSERT_EQ(test::permissionBits(fixture.destination() + QStringLiteral("-wal")), 0644);
            }},
        PrivacyCase{"migratedLegacyCopy",
            [](StorePrivacyTest& fixture) { writeLegacyStore(fixture.groupLegacy(), 2, SideFiles::leftBehind); }}),
    [](const ::testing::TestParamInfo<PrivacyCase>& param) { return std::string(param.param.name); });

TEST_F(ModelStoreTest, MigrationRunsOncePerInstallation)
{
    writeLegacyStore(groupLegacy(), 2);
    // The returned store is dropped at the end of this statement, so its files are closed before
    // they are removed below.
    open();
    ASSERT_TRUE(migratedKey());

    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(destination() + suffix);
    }
    auto reopened = open();
    // The legacy store still holds 2 sessions and the destination is empty again, so only the key
    // keeps them from being copied a second time. A user who removed the store does not get old
    // sessions back.
    EXPECT_EQ(sessionCount(*reopened.container), 0);
}

TEST_F(ModelStoreTest, FailedCopyRemovesEveryTargetAndKeepsTheKeyFalse)
{
    // The side files must be present at the source, otherwise there would be no shared-memory file
    // to copy and the obstacle below would have no effect.
    writeLegacyStore(groupLegacy(), 2, SideFiles::leftBehind);
    // A folder where the copied shared-memory file must go makes the last copy fail.
    ASSERT_TRUE(QDir().mkpath(destination() + QStringLiteral("-shm")));

    test::LogCapture log;
    EXPECT_FALSE(ModelStore::migrateLegacyStore(groupLegacy(), destination()));
    EXPECT_TRUE(log.contains(QStringLiteral("Legacy store copy failed: ")));
    // The main file and the log had already been copied when the last copy failed. A partial copy
    // left here could be taken for a complete store at the next opening.
    EXPECT_FALSE(QFileInfo::exists(destination()));
    EXPECT_FALSE(QFileInfo::exists(destination() + QStringLiteral("-wal")));
    EXPECT_EQ(ModelStore::legacyRowCount(groupLegacy()), 2);
}

// Having no answer is kept apart from a count of 0: a missing file, a file that is no database and
// a database without the session table all give nullopt.
TEST_F(ModelStoreTest, RowCountReadsWhatItCanAndNothingElse)
{
    const QString missing = m_root.filePath(QStringLiteral("missing.store"));
    EXPECT_EQ(ModelStore::legacyRowCount(missing), std::nullopt);
    // SQLite creates a missing file when it opens one for writing, so a probe must not leave an
    // empty store behind.
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString text = m_root.filePath(QStringLiteral("text.store"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a database, but it is long enough to look like a header of one");
    file.close();
    EXPECT_EQ(ModelStore::legacyRowCount(text), std::nullopt);

    const QString otherTable = m_root.filePath(QStringLiteral("other.store"));
    test::executeOn(otherTable, "CREATE TABLE ZSOMETHINGELSE (Z_PK INTEGER PRIMARY KEY)");
    EXPECT_EQ(ModelStore::legacyRowCount(otherTable), std::nullopt);

    const QString inLog = m_root.filePath(QStringLiteral("log.store"));
    // Rows that exist only in the log count too; otherwise a store whose last run ended early
    // would look empty.
    writeLegacyStore(inLog, 3, SideFiles::leftBehind);
    EXPECT_EQ(ModelStore::legacyRowCount(inLog), 3);
}

TEST_F(ModelStoreTest, RowCountNeverWritesToTheStoreItProbes)
{
    // This store has been checkpointed, so the whole folder, names and modification times
    // included, can be required to stay the same.
    writeLegacyStore(groupLegacy(), 3);
    const QString folder = QFileInfo(groupLegacy()).path();
    const QStringList before = folderState(folder);
    EXPECT_EQ(ModelStore::legacyRowCount(groupLegacy()), 3);
    // Not even the side files a reader of a WAL store would normally create.
    EXPECT_EQ(folderState(folder), before);

    writeLegacyStore(dataLegacy(), 2, SideFiles::leftBehind);
    const QByteArray main = fileDigest(dataLegacy());
    // Here only the main file and the log are compared. Readers of a WAL store use the
    // shared-memory index for their locks, so its bytes are not part of the promise.
    const QByteArray log = fileDigest(dataLegacy() + QStringLiteral("-wal"));
    EXPECT_EQ(ModelStore::legacyRowCount(dataLegacy()), 2);
    EXPECT_EQ(fileDigest(dataLegacy()), main);
    EXPECT_EQ(fileDigest(dataLegacy() + QStringLiteral("-wal")), log);
}

// The first two settings decide whether a mirrored store is tried at all, the next two what the
// factory answers. mirrorOpens has no influence in a case where the mirror is not tried.
struct FlagCase {
    const char* name;
    bool cloudAllowed;
    bool cloudWanted;
    bool mirrorOpens;
    bool localOpens;
    ModelStore::OpenFlags flags;
};

class OpeningFlagsTest : public ModelStoreTest, public ::testing::WithParamInterface<FlagCase> { };

TEST_P(OpeningFlagsTest, ReportsWhatOpened)
{
    const FlagCase& row = GetParam();
    defaults.setBool(ModelStore::cloudEnabledKey, row.cloudWanted);
    QList<ModelConfiguration> asked;
    // Notes each configuration in the order asked, then refuses it or really opens it. A
    // configuration counts as the mirrored one when it names a cloud database.
    auto factory = [&](const ModelConfiguration& configuration) -> ModelStore::ContainerResult {
        asked.append(configuration);
        const bool opens = configuration.cloudDatabase ? row.mirrorOpens : row.localOpens;
        if (!opens) {
            return std::unexpected(StoreError{QStringLiteral("refused")});
        }
        return ModelContainer::open(configuration);
    };

    test::LogCapture log;
    auto opened = open(row.cloudAllowed, factory);

    EXPECT_EQ(opened.flags, row.flags);
    ASSERT_NE(opened.container, nullptr);
    // The flags must agree with the container: a temporary store has no location, and a cloud
    // database is present only under cloudMirrored.
    const bool temporary = opened.flags.testFlag(OpenFlag::temporaryStore);
    EXPECT_EQ(opened.container->configuration().location.has_value(), !temporary);
    EXPECT_EQ(
        opened.container->configuration().cloudDatabase.has_value(), opened.flags.testFlag(OpenFlag::cloudMirrored));
    // Both are needed, the permission of the process and the wish of the user. With only one of
    // them the first configuration asked for is already the local one.
    const bool triedMirror = row.cloudAllowed && row.cloudWanted;
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.front().cloudDatabase.has_value(), triedMirror);
    EXPECT_EQ(asked.front(),
        triedMirror ? ModelConfiguration::mirrored(destination()) : ModelConfiguration::local(destination()));
    // The fallback is logged even when the local store then fails as well, so in the last case of
    // the table both messages appear.
    EXPECT_EQ(log.contains(QStringLiteral("Opening the iCloud store failed; opening it locally: refused")),
        triedMirror && !row.mirrorOpens);
    EXPECT_EQ(log.contains(QStringLiteral("using a temporary in-memory store: refused")), temporary);
}

// Not trying the mirror is no fallback, so those cases expect empty flags. When mirror and local
// file both fail, temporaryStore stands alone without cloudFellBackToLocal. In both cases of a
// failing local file the factory also refuses everything without a cloud database, so the
// in-memory store cannot come from it.
INSTANTIATE_TEST_SUITE_P(Cases, OpeningFlagsTest,
    ::testing::Values(FlagCase{"localOnly", false, false, true, true, {}},
        FlagCase{"mirrored", true, true, true, true, OpenFlag::cloudMirrored},
        FlagCase{"mirrorFailsLocalOpens", true, true, false, true, OpenFlag::cloudFellBackToLocal},
        FlagCase{"wantedButNotEntitled", false, true, true, true, {}},
        FlagCase{"entitledButNotWanted", true, false, true, true, {}},
        FlagCase{"localFails", false, false, true, false, OpenFlag::temporaryStore},
        FlagCase{"mirrorAndLocalFail", true, true, false, false, OpenFlag::temporaryStore}),
    [](const ::testing::TestParamInfo<FlagCase>& param) { return std::string(param.param.name); });

TEST_F(ModelStoreTest, UnpreparableLocationGivesTheTemporaryStoreWithoutMigrating)
{
    // Two sessions are ready to be copied, so the key staying false shows that migration was not
    // attempted without a place to put them. It can still happen at a later opening.
    writeLegacyStore(groupLegacy(), 2);
    int factoryCalls = 0;
    auto opened = ModelStore::makeContainer(
        candidates(), defaults, false,
        [&](const ModelConfiguration& configuration) {
            ++factoryCalls;
            return ModelContainer::open(configuration);
        },
        [] { return std::expected<QString, StoreError>(std::unexpected(StoreError{QStringLiteral("no folder")})); });

    EXPECT_EQ(opened.flags, OpenFlag::temporaryStore);
    EXPECT_EQ(factoryCalls, 0);
    EXPECT_FALSE(migratedKey());
    EXPECT_FALSE(QFileInfo::exists(destination()));
}

TEST_F(ModelStoreTest, ThisPlatformHasNoCloudSoAWantedMirrorFallsBackToTheLocalFile)
{
    EXPECT_FALSE(ModelStore::processHasCloudEntitlement());
    defaults.setBool(ModelStore::cloudEnabledKey, true);
    // Cloud use is passed as allowed although the process has no entitlement, so that the mirror
    // is tried. The default factory, openLocalOnly, turns it down, and the local file opens
    // instead.
    auto opened = open(true);
    EXPECT_EQ(opened.flags, OpenFlag::cloudFellBackToLocal);
    EXPECT_EQ(opened.container->configuration().location, destination());
}

TEST_F(ModelStoreTest, AStoreFileThatIsNotADatabaseGivesTheTemporaryStore)
{
    QFile file(destination());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    auto opened = open();
    EXPECT_EQ(opened.flags, OpenFlag::temporaryStore);
    // The temporary store has to be usable, not just present: saving works, while the unreadable
    // file keeps its bytes.
    ASSERT_TRUE(opened.container->mainContext().save().has_value());
    EXPECT_EQ(fileDigest(destination()), QCryptographicHash::hash(QByteArray(4096, 'x'), QCryptographicHash::Sha256));
}

// SQLite waits for good on a FIFO, writes into a device and deletes a side file it finds; the
// store opens in memory instead and leaves what it found, and no legacy copy replaces it.
TEST_F(ModelStoreTest, AStoreOrSideFileOfTheWrongKindGivesTheTemporaryStoreAndIsLeftAsItIs)
{
    for (const QString& suffix :
        {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        for (const test::WrongKindFile& kind : wrongKindsOfStore()) {
            SCOPED_TRACE(QStringLiteral("%1 at Stelvane.store%2").arg(QLatin1String(kind.name), suffix).toStdString());
            // Each round needs this, because the entry made by the round before would still occupy
            // its place and the key might have changed.
            startAfresh();
            // Gives the migration something to copy, so an untouched entry and an unset key mean
            // that it held back.
            writeLegacyStore(groupLegacy(), 2);
            const QString place = destination() + suffix;
            ASSERT_TRUE(kind.make(place, 0));
            const QString before = entryAt(place);

            test::LogCapture log;
            auto opened = open();

            EXPECT_EQ(opened.flags, OpenFlag::temporaryStore);
            EXPECT_FALSE(opened.container->configuration().location.has_value());
            EXPECT_TRUE(log.contains(QStringLiteral("using a temporary in-memory store: cannot open ")));
            EXPECT_TRUE(log.contains(QFileInfo(place).fileName() + QStringLiteral(": It is ")))
                << log.messages().join(u'\n').toStdString();
            EXPECT_EQ(entryAt(place), before);
            // QDir::System is needed to list FIFOs, devices and broken links. The single name
            // expected shows that neither a store nor further side files were created next to the
            // entry.
            EXPECT_EQ(
                QDir(QFileInfo(destination()).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                QStringList{QFileInfo(place).fileName()});
            EXPECT_FALSE(migratedKey());
        }
    }
}

// A legacy store that cannot be read is passed over at once, and the next one is copied.
TEST_F(ModelStoreTest, ALegacyStoreOfTheWrongKindIsPassedOverAndLeftAsItIs)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        for (const test::WrongKindFile& kind : wrongKindsOfStore()) {
            SCOPED_TRACE(QStringLiteral("%1 at default.store%2").arg(QLatin1String(kind.name), suffix).toStdString());
            startAfresh();
            // For the main file the wrong entry itself takes the legacy store's place. For the log
            // a readable store has to stand beside it, so that the log alone is the reason to pass
            // it over.
            if (!suffix.isEmpty()) {
                writeLegacyStore(groupLegacy(), 2);
            }
            writeLegacyStore(dataLegacy(), 5);
            const QString place = groupLegacy() + suffix;
            ASSERT_TRUE(kind.make(place, 0));
            const QString before = entryAt(place);

            auto opened = open();

            EXPECT_EQ(opened.flags, ModelStore::OpenFlags());
            EXPECT_TRUE(migratedKey());
            // 5 is the count in the data folder; 2 would mean that the group folder's store had
            // been used after all.
            EXPECT_EQ(sessionCount(*opened.container), 5);
            EXPECT_EQ(entryAt(place), before);
        }
    }
}

// SQLite follows a link to the store and keeps the side files beside the file it leads to; they
// are checked there.
TEST_F(ModelStoreTest, AStoreReachedThroughALinkOpensAndItsSideFilesAreCheckedWhereItLeads)
{
    const QString target = m_root.filePath(QStringLiteral("elsewhere/real.store"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    writeLegacyStore(target, 3, SideFiles::leftBehind);
    // The link stands at the store's usual place and leads to a file in another folder, with its
    // log and index beside that file.
    ASSERT_TRUE(QFile::link(target, destination()));

    {
        auto opened = open();
        EXPECT_EQ(opened.flags, ModelStore::OpenFlags());
        EXPECT_EQ(sessionCount(*opened.container), 3);
    }

    // mkfifo fails if the name is taken, so an index that is still there has to go first.
    QFile::remove(target + QStringLiteral("-shm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(target + QStringLiteral("-shm")).constData(), 0600), 0);
    test::LogCapture log;
    auto opened = open();
    EXPECT_EQ(opened.flags, OpenFlag::temporaryStore);
    // The message names real.store-shm and not Stelvane.store-shm, which shows that the check
    // followed the link.
    EXPECT_TRUE(log.contains(QStringLiteral("real.store-shm: It is not an ordinary file.")))
        << log.messages().join(u'\n').toStdString();
}

TEST_F(ModelStoreTest, TheOpenedStoreIsAWalFileWithTheSessionTable)
{
    auto opened = open();
    ASSERT_EQ(opened.flags, ModelStore::OpenFlags());
    opened.container->mainContext().insert(PostureSession{});
    ASSERT_TRUE(opened.container->mainContext().save().has_value());
    EXPECT_TRUE(QFileInfo::exists(destination() + QStringLiteral("-wal")));
    EXPECT_TRUE(QFileInfo::exists(destination() + QStringLiteral("-shm")));

    // Reads the schema with the sqlite3 command-line program, a check independent of this code's
    // own reader. It must be installed: if it cannot be started, waitForFinished returns false and
    // the test fails.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {destination(), QStringLiteral(".schema ZPOSTURESESSION")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    const QString schema = QString::fromUtf8(sqlite.readAllStandardOutput());
    EXPECT_TRUE(schema.contains(QStringLiteral("CREATE TABLE ZPOSTURESESSION"))) << qPrintable(schema);
    for (const char* column : {"Z_PK", "Z_ENT", "Z_OPT", "ZID", "ZSTARTDATE", "ZSAMPLESERIESDATA", "ZBREAKSTAKEN"}) {
        EXPECT_TRUE(schema.contains(QString::fromLatin1(column))) << column;
    }
}

} // namespace
} // namespace stelvane
