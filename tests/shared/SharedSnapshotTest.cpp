/*
 * Covers the snapshot that the app writes and the widget reads, from its JSON form up to the
 * settings file that carries it. The first tests convert snapshots to and from JSON and check
 * which fields may be missing. The store tests then save through one instance and load through the
 * same or another, in memory or in temporary directories. A snapshot that can't be encoded must
 * leave the stored one untouched, and data that can't be decoded must load as nothing.
 */
#include "shared/SharedSnapshotStore.h"

#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "tests/support/WrongKindFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;

namespace {

// Has no session fields, and its flags keep their false defaults. The other sample fills in every
// field, so the two cover both extremes of the encoding.
const SharedSnapshot idle{.date = Date{760'000'000.125}, .todayScore = 87, .currentStreak = 4};

const SharedSnapshot running{
    .date = Date{760'000'123.5},
    .todayScore = 64,
    .currentStreak = 12,
    .usedGraceDay = true,
    .isMonitoring = true,
    .isPaused = true,
    .sessionStart = Date{759'999'000.000321},
    .sessionQuality = 0.75,
    .sessionNeckLoadKg = 9.8,
};

// Text that doesn't parse is reported as a test failure and then decoded as an empty object. That
// yields an error for the missing core fields instead of dereferencing an empty result.
json::Result<SharedSnapshot> decode(const char* text)
{
    const auto object = json::parseObject(QByteArray(text));
    EXPECT_TRUE(object.has_value()) << text;
    return SharedSnapshot::fromJson(object.value_or(QJsonObject{}));
}

} // namespace

TEST(SharedSnapshot, EncodesSessionFieldsOnlyWhenPresent)
{
    const auto idleObject = idle.toJson();
    ASSERT_TRUE(idleObject.has_value());
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Flags that are
    // false are still written; only the session fields are left out.
    EXPECT_EQ(idleObject->keys(),
        (QStringList{QStringLiteral("currentStreak"), QStringLiteral("date"), QStringLiteral("isMonitoring"),
            QStringLiteral("isPaused"), QStringLiteral("todayScore"), QStringLiteral("usedGraceDay")}));
    EXPECT_EQ(idleObject->value(u"isPaused"), QJsonValue(false));
    EXPECT_EQ(idleObject->value(u"usedGraceDay"), QJsonValue(false));

    // Six fields are always written and three belong to the session, making nine. Dropping the
    // quality alone gives eight, so the session fields are not written as an all-or-nothing group.
    EXPECT_EQ(running.toJson()->size(), 9);
    SharedSnapshot early = running;
    early.sessionQuality.reset();
    EXPECT_EQ(early.toJson()->size(), 8);
}

TEST(SharedSnapshot, RoundTripKeepsDateFractions)
{
    for (const SharedSnapshot& snapshot : {idle, running}) {
        const auto object = snapshot.toJson();
        ASSERT_TRUE(object.has_value());
        // Going through the serialized bytes matters: a comparison of objects alone would miss
        // digits lost when a number such as 759999000.000321 is written as text.
        const auto reparsed = json::parseObject(json::serialize(*object));
        ASSERT_TRUE(reparsed.has_value());
        EXPECT_EQ(SharedSnapshot::fromJson(*reparsed), snapshot);
    }
}

TEST(SharedSnapshot, NonFiniteNumbersRefuseToEncode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each copy has exactly one bad field and is otherwise encodable, so every refusal can be
    // traced to that field. JSON has no way to write these values as numbers.
    SharedSnapshot badDate = running, badStart = running, badQuality = running, badLoad = running;
    badDate.date = Date{nan};
    badStart.sessionStart = Date{-inf};
    badQuality.sessionQuality = nan;
    badLoad.sessionNeckLoadKg = inf;
    for (const SharedSnapshot& snapshot : {badDate, badStart, badQuality, badLoad}) {
        EXPECT_FALSE(snapshot.toJson().has_value());
    }
}

TEST(SharedSnapshot, DecodingRequiresTheCoreFields)
{
    struct Row {
        const char* name;
        const char* json;
        std::optional<SharedSnapshot> expected;
    };
    // The rows separate missing from malformed. A null or missing optional field is accepted, but
    // one of the wrong type rejects the whole snapshot, even when the text looks convertible, as
    // in "false" or "0.5". The core fields accept neither null nor absence, and a score must be a
    // whole number.
    const Row rows[] = {
        {"flags absent default to false", R"({"date":5.5,"todayScore":90,"currentStreak":2,"isMonitoring":false})",
            SharedSnapshot{.date = Date{5.5}, .todayScore = 90, .currentStreak = 2}},
        {"nulls and unknown keys",
            R"({"date":1,"todayScore":0,"currentStreak":0,"isMonitoring":true,"sessionQuality":null,"extra":[1]})",
            SharedSnapshot{.date = Date{1}, .isMonitoring = true}},
        {"session fields",
            R"({"date":1,"todayScore":0,"currentStreak":0,"isMonitoring":true,"sessionStart":-0.5,"sessionNeckLoadKg":0})",
            SharedSnapshot{
                .date = Date{1}, .isMonitoring = true, .sessionStart = Date{-0.5}, .sessionNeckLoadKg = 0.0}},
        {"no isMonitoring", R"({"date":1,"todayScore":0,"currentStreak":0})", std::nullopt},
        {"no date", R"({"todayScore":0,"currentStreak":0,"isMonitoring":false})", std::nullopt},
        {"null score", R"({"date":1,"todayScore":null,"currentStreak":0,"isMonitoring":false})", std::nullopt},
        {"fractional score", R"({"date":1,"todayScore":3.5,"currentStreak":0,"isMonitoring":false})", std::nullopt},
        {"date as text", R"({"date":"2024-01-01","todayScore":0,"currentStreak":0,"isMonitoring":false})",
            std::nullopt},
        {"flag as text", R"({"date":1,"todayScore":0,"currentStreak":0,"isMonitoring":false,"isPaused":"false"})",
            std::nullopt},
        {"quality as text", R"({"date":1,"todayScore":0,"currentStreak":0,"isMonitoring":true,"sessionQuality":"0.5"})",
            std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto decoded = decode(row.json);
        // Both sides must agree before either is dereferenced; a mismatch ends the test here.
        ASSERT_EQ(decoded.has_value(), row.expected.has_value());
        if (row.expected) {
            EXPECT_EQ(*decoded, *row.expected);
        }
    }
}

TEST(SharedSnapshot, AbsentLoadDiffersFromZero)
{
    SharedSnapshot zero = running;
    zero.sessionNeckLoadKg = 0.0;
    SharedSnapshot absent = running;
    absent.sessionNeckLoadKg.reset();
    // Equality has to tell a measured zero from no measurement, or a change from one to the other
    // would look like no change.
    EXPECT_NE(zero, absent);
}

TEST(SharedSnapshotStore, SavesDataAndKeepsThePreviousValueOnFailure)
{
    // The test keeps its own handle on the defaults, so it can inspect the raw value and plant bad
    // ones behind the store's back.
    auto defaults = std::make_shared<MemoryDefaults>();
    const SharedSnapshotStore store(defaults);
    const QString key = QStringLiteral("stelvane.shared.snapshot");

    store.save(running);
    ASSERT_TRUE(defaults->data(key).has_value());
    EXPECT_TRUE(json::parseObject(*defaults->data(key)).has_value());
    EXPECT_EQ(store.load(), running);

    SharedSnapshot broken = idle;
    // Built on the idle sample so that a partial write would show: if any of its fields got
    // through, the load below would no longer equal the running sample.
    broken.sessionQuality = std::numeric_limits<double>::quiet_NaN();
    store.save(broken);
    EXPECT_EQ(store.load(), running);

    struct Row {
        const char* name;
        std::function<void()> store;
    };
    // Every step replaces or removes the whole value, so the rows need no reset between them. The
    // first holds valid JSON but is stored as a string; the store accepts only bytes, so the
    // stored type matters as well as the content.
    const Row unreadable[] = {
        {"text instead of data",
            [&] { defaults->setString(key, QString::fromUtf8(json::serialize(*running.toJson()))); }},
        {"not JSON", [&] { defaults->setData(key, QByteArray("{\"date\":")); }},
        {"array", [&] { defaults->setData(key, QByteArray("[]")); }},
        {"missing core field",
            [&] { defaults->setData(key, QByteArray(R"({"date":1,"todayScore":0,"currentStreak":0})")); }},
        {"removed", [&] { defaults->remove(key); }},
    };
    for (const auto& row : unreadable) {
        SCOPED_TRACE(row.name);
        row.store();
        EXPECT_FALSE(store.load().has_value());
    }
}

TEST(SharedSnapshotStore, WithoutASuiteStoresNothing)
{
    const SharedSnapshotStore store(nullptr);
    // Saving without a suite must be harmless, so callers need not ask hasSuite first.
    store.save(running);
    EXPECT_FALSE(store.hasSuite());
    EXPECT_FALSE(store.load().has_value());

    // A configuration "directory" that is a file: the suite cannot be created there.
    QTemporaryDir dir;
    const QString notADirectory = dir.filePath(QStringLiteral("plain-file"));
    QFile file(notADirectory);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const SharedSnapshotStore blocked = SharedSnapshotStore::openAppGroup(notADirectory);
    EXPECT_FALSE(blocked.hasSuite());
    blocked.save(running);
    EXPECT_FALSE(blocked.load().has_value());
    EXPECT_FALSE(SharedSnapshotStore::openAppGroup(QString()).hasSuite());
}

// Whatever stands in the suite file's place, the app neither waits on it nor writes through it:
// it is moved aside and the snapshot written, or, for a folder, nothing is written.
TEST(SharedSnapshotStore, TheAppSavesInPlaceOfAFileOfTheWrongKind)
{
    for (const test::WrongKindFile& row : test::wrongKindFiles()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir configHome;
        const QString path
            = SettingsFileDefaults::pathForSuite(configHome.path(), SharedSnapshotStore::suiteName.toString());
        ASSERT_TRUE(row.make(path, SharedSnapshotStore::maxReadFileSize));
        // Noted before saving, because the save replaces the other kinds with a regular file and
        // the original kind could no longer be told.
        const bool folder = QFileInfo(path).isDir();

        const SharedSnapshotStore app = SharedSnapshotStore::openAppGroup(configHome.path());
        app.save(running);
        // Opened only after the save and through the read-only entry point, so the result depends
        // on what now stands at the path.
        const SharedSnapshotStore widget = SharedSnapshotStore::openAppGroupForReading(configHome.path());
        EXPECT_EQ(widget.load(), folder ? std::nullopt : std::optional(running));
        EXPECT_EQ(QFileInfo(path).isDir(), folder);
    }
}

TEST(SharedSnapshotStore, AnotherInstanceReadsWhatTheAppWrote)
{
    QTemporaryDir configHome;
    ASSERT_TRUE(configHome.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // The composition root resolves the directory; the store only takes it.
    const QString configDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The override ends before the next assertion, since a failing ASSERT returns at once and
    // would leave it in place for later tests.
    qputenv("XDG_CONFIG_HOME", previous);
    ASSERT_EQ(configDirectory, configHome.path());

    // The reader is opened before anything is saved, so it has to pick up two later writes rather
    // than keep what it saw at opening.
    const SharedSnapshotStore widget = SharedSnapshotStore::openAppGroup(configDirectory);
    ASSERT_TRUE(widget.hasSuite());
    EXPECT_FALSE(widget.load().has_value());

    const SharedSnapshotStore app = SharedSnapshotStore::openAppGroup(configDirectory);
    app.save(idle);
    EXPECT_EQ(widget.load(), idle);
    app.save(running);
    EXPECT_EQ(widget.load(), running);

    // The name is spelled out instead of built from the suite name, so a change that would move
    // the file to another place fails here.
    const QString path = configHome.filePath(QStringLiteral("T7Q4ZW2R9X.group.global.orrowin.stelvane.mac.conf"));
    ASSERT_TRUE(QFile::exists(path));
    // Masking out the owner's read and write bits must leave nothing: any group, other or execute
    // permission fails the test.
    EXPECT_EQ(QFile::permissions(path)
            & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
        QFileDevice::Permissions());
}

TEST(SharedSnapshotStore, SaveReachesTheDiskAndLoadSeesAFileReplacedFromOutside)
{
    // Instances in one process share QSettings' cache, so the widget's side gets a directory
    // of its own and the app's file is moved in, as another process's atomic write would.
    QTemporaryDir appHome;
    QTemporaryDir widgetHome;
    const SharedSnapshotStore widget = SharedSnapshotStore::openAppGroup(widgetHome.path());
    EXPECT_FALSE(widget.load().has_value());

    const SharedSnapshotStore app = SharedSnapshotStore::openAppGroup(appHome.path());
    // The app's instance is still alive when its file is copied below, so the save itself must
    // reach the disk and can't rely on a flush at destruction.
    app.save(running);
    const QString name = QStringLiteral("T7Q4ZW2R9X.group.global.orrowin.stelvane.mac.conf");
    // QFile::copy doesn't overwrite, so the old file has to go first. The removal must succeed,
    // which also shows that the widget's side already had a file of its own.
    ASSERT_TRUE(QFile::remove(widgetHome.filePath(name)));
    ASSERT_TRUE(QFile::copy(appHome.filePath(name), widgetHome.filePath(name)));
    EXPECT_EQ(widget.load(), running);
}
