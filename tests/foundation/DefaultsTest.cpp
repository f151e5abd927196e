#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/SettingsFileDefaults.h"

#include <QFile>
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
