#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "tests/support/FileModes.h"
#include "tests/support/FullDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace stelvane;

namespace {

struct Backend {
    const char* name;
    std::function<std::unique_ptr<Defaults>(const QString& dir)> make;
};

class DefaultsBehaviour : public ::testing::TestWithParam<Backend> {
protected:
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

    EXPECT_FALSE(defaults->boolValue(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults->date(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults->data(QStringLiteral("missing")).has_value());

    defaults->remove(QStringLiteral("flag"));
    EXPECT_FALSE(defaults->contains(QStringLiteral("flag")));
    EXPECT_FALSE(defaults->boolValue(QStringLiteral("flag")).has_value());
}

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
    const QString path
        = SettingsFileDefaults::pathForSuite(dir.path() + QStringLiteral("/nested"), QStringLiteral("group.test"));
    {
        SettingsFileDefaults defaults(path);
        defaults.setData(QStringLiteral("stelvane.shared.snapshot"), QByteArray("\x00\xff{}", 4));
        defaults.setDate(QStringLiteral("stamp"), Date{-1.25});
        defaults.setBool(QStringLiteral("done"), false);
        ASSERT_TRUE(defaults.sync());
    }
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile::permissions(path) & others);

    SettingsFileDefaults reopened(path);
    EXPECT_EQ(reopened.data(QStringLiteral("stelvane.shared.snapshot")), QByteArray("\x00\xff{}", 4));
    EXPECT_EQ(reopened.date(QStringLiteral("stamp")), Date{-1.25});
    EXPECT_EQ(reopened.boolValue(QStringLiteral("done")), false);
}

TEST(SettingsFileDefaults, MakesMissingFoldersOwnerOnlyAndLeavesAnExistingOneAsItIs)
{
    const test::ScopedUmask umask(022);
    QTemporaryDir home;
    const QString configHome = home.filePath(QStringLiteral("config/nested"));
    SettingsFileDefaults fresh(SettingsFileDefaults::pathForSuite(configHome, QStringLiteral("suite")));
    EXPECT_EQ(test::permissionBits(home.filePath(QStringLiteral("config"))), 0700);
    EXPECT_EQ(test::permissionBits(configHome), 0700);
    EXPECT_EQ(test::permissionBits(fresh.filePath()), 0600);

    const QString shared = home.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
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
    bool diskFull = false;
    SettingsFileDefaults defaults(path, SettingsFileDefaults::Access::readWrite, test::fullDiskWhile(diskFull));
    defaults.setString(QStringLiteral("kept"), QStringLiteral("before"));
    ASSERT_TRUE(defaults.sync());
    QSignalSpy failedChanges(&defaults, &Defaults::writeFailedChanged);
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
    EXPECT_EQ(failedChanges.size(), 1);
    // Readable as set, and the file is as it was.
    EXPECT_EQ(defaults.string(QStringLiteral("first")), QStringLiteral("one"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("kept")));
    EXPECT_EQ(onDisk(QStringLiteral("kept")), QStringLiteral("before"));
    EXPECT_EQ(onDisk(QStringLiteral("first")), std::nullopt);

    diskFull = false;
    defaults.setString(QStringLiteral("third"), QStringLiteral("three"));
    EXPECT_TRUE(defaults.sync());
    EXPECT_FALSE(defaults.writeFailed());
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
    EXPECT_FALSE(SettingsFileDefaults(path, SettingsFileDefaults::Access::readOnly).contains(QStringLiteral("volume")));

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
        SettingsFileDefaults theirs(path);
        theirs.setString(QStringLiteral("theirs"), QStringLiteral("2"));
        theirs.setString(QStringLiteral("shared"), QStringLiteral("theirs"));
        ASSERT_TRUE(theirs.sync());
    }

    ours.setString(QStringLiteral("shared"), QStringLiteral("ours"));
    ASSERT_TRUE(ours.sync());
    EXPECT_EQ(ours.string(QStringLiteral("theirs")), QStringLiteral("2"));
    const SettingsFileDefaults reader(path, SettingsFileDefaults::Access::readOnly);
    EXPECT_EQ(reader.string(QStringLiteral("ours")), QStringLiteral("1"));
    EXPECT_EQ(reader.string(QStringLiteral("theirs")), QStringLiteral("2"));
    EXPECT_EQ(reader.string(QStringLiteral("shared")), QStringLiteral("ours"));
}
