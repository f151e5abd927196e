/*
 * Checks what SettingsStore makes of the document under one key: what it loads, when it writes,
 * when it signals, and what it keeps of a document it cannot read. Tests plant something in a
 * backing store, construct SettingsStore over it, assign settings, and read back through the
 * static SettingsStore::load, which goes past the object's own state. MemoryDefaults serves where
 * stored bytes are compared directly; the last test damages a real settings file and opens it
 * afresh. Order matters: construction must leave the backing store alone, and the first save is
 * what sets an unreadable document aside.
 */
#include "app/storage/SettingsStore.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "tests/storage/StoreFixtures.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

namespace stelvane {
namespace {

// Spelled out here, and the cases plant documents under it directly. If the store read another
// key, the planted documents would go unseen and loading would look like a first launch.
const QString key = QStringLiteral("stelvane.settings");

// One starting state. The planting function gets a fresh MemoryDefaults, so a function that does
// nothing stands for a first launch.
struct StoredCase {
    const char* name;
    std::function<void(Defaults&)> store;
    std::function<void(AppSettings&)> expected; // applied to the defaults
};

class SettingsStoreLoadTest : public ::testing::TestWithParam<StoredCase> { };

TEST_P(SettingsStoreLoadTest, StartsFromWhatIsStoredAndNeverWritesWhileStarting)
{
    MemoryDefaults defaults;
    GetParam().store(defaults);
    // Presence, bytes and text are captured together because a case may store either kind, and one
    // view alone might miss a change in another.
    const auto stored
        = [&defaults] { return std::tuple(defaults.contains(key), defaults.data(key), defaults.string(key)); };
    const auto before = stored();

    SettingsStore store(defaults);

    AppSettings expected;
    GetParam().expected(expected);
    EXPECT_EQ(store.settings(), expected);
    EXPECT_EQ(stored(), before);
}

// The outcome for a missing document and for one rejected as a whole.
void unchanged(AppSettings&)
{
}

// A document is taken whole or not at all: with "soundEnabled" set to "yes", the valid cueVolume
// of 0.3 beside it is dropped too. Keys that are merely absent are different, so in the last case
// 0.3 and 7 stand and the other fields keep their defaults. The names become part of the test
// names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsStoreLoadTest,
    ::testing::Values(StoredCase{"firstLaunch", [](Defaults&) {}, unchanged},
        StoredCase{"notJson", [](Defaults& d) { d.setData(key, "{\"cueVolume\": 0.3"); }, unchanged},
        StoredCase{"notAnObject", [](Defaults& d) { d.setData(key, "[1, 2]"); }, unchanged},
        StoredCase{"wrongTypeResetsEverything",
            [](Defaults& d) { d.setData(key, R"({"cueVolume": 0.3, "soundEnabled": "yes"})"); }, unchanged},
        StoredCase{"unknownRawValueResetsEverything",
            [](Defaults& d) { d.setData(key, R"({"cueVolume": 0.3, "warningDelay": 3})"); }, unchanged},
        StoredCase{"textInsteadOfBytes", [](Defaults& d) { d.setString(key, QStringLiteral(R"({"cueVolume": 0.3})")); },
            unchanged},
        StoredCase{"missingKeysTakeTheirDefaults",
            [](Defaults& d) { d.setData(key, R"({"cueVolume": 0.3, "reminderHour": 7})"); },
            [](AppSettings& s) {
                s.cueVolume = 0.3;
                s.reminderHour = 7;
            }}),
    [](const ::testing::TestParamInfo<StoredCase>& param) { return std::string(param.param.name); });

TEST(SettingsStoreTest, EveryAssignmentSavesButOnlyARealChangeNotifies)
{
    MemoryDefaults defaults;
    // Unreadable, so the store starts from the defaults while the stored bytes still differ from
    // them.
    defaults.setData(key, "not json");
    SettingsStore store(defaults);
    QSignalSpy changed(&store, &SettingsStore::settingsChanged);

    // The value equals the current one, so no signal is due, but the save must still happen.
    // Loading gives no settings for an unreadable document, so the load below can match only if
    // "not json" was replaced.
    store.setSettings(AppSettings::defaults());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(SettingsStore::load(defaults), AppSettings::defaults());

    AppSettings edited;
    edited.beepSound = BeepSound::marimba;
    // The fraction .125 is 1/8, which binary floating point holds exactly, so plain equality works
    // after the round trip.
    edited.firstCalibrationDate = Date{765432.125};
    store.setSettings(edited);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.settings(), edited);
    EXPECT_EQ(SettingsStore::load(defaults), edited);
}

TEST(SettingsStoreTest, AValueThatCannotBeEncodedKeepsThePreviousDocument)
{
    MemoryDefaults defaults;
    SettingsStore store(defaults);
    AppSettings first;
    first.cueVolume = 0.8;
    store.setSettings(first);
    // Taken after a good save, to show byte for byte that the failed one leaves the document
    // alone.
    const auto document = defaults.data(key);

    QSignalSpy changed(&store, &SettingsStore::settingsChanged);
    AppSettings broken = first;
    // JSON has no NaN, so this value cannot be written. The assignment still takes effect in
    // memory and signals once, while the stored cueVolume stays 0.8.
    broken.cueVolume = std::nan("");
    store.setSettings(broken);

    EXPECT_EQ(changed.count(), 1);
    // NaN is unequal to itself, so an equality check could not confirm the value.
    EXPECT_TRUE(std::isnan(store.settings().cueVolume));
    EXPECT_EQ(defaults.data(key), document);
    EXPECT_EQ(SettingsStore::load(defaults), first);
}

TEST(SettingsStoreTest, AnUnreadableDocumentIsSetAsideBeforeTheFirstSaveAndItsCalibrationSurvives)
{
    // This is well-formed JSON with one value of the wrong type. It is refused as settings, yet
    // still parses as an object, which is what lets the calibration be read back further down.
    const QByteArray document
        = R"({"baselinePitch": 0.12, "uprightGravity": [0.01, 0.2, -0.98], "soundEnabled": "yes", "cueVolume": 0.3})";
    MemoryDefaults defaults;
    defaults.setData(key, document);
    const QString unreadableKey = QStringLiteral("stelvane.settings.unreadable");

    // Must exist before the store does, because the message is logged while the store loads.
    test::LogCapture log;
    SettingsStore store(defaults);
    EXPECT_EQ(store.settings(), AppSettings::defaults());
    // Stops the test here if nothing was logged, since front() needs at least one message.
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages().front().contains(QStringLiteral("soundEnabled")));
    // Loading only reads; the copy waits for the first save.
    EXPECT_FALSE(defaults.contains(unreadableKey));

    AppSettings edited;
    edited.cueVolume = 0.9;
    store.setSettings(edited);
    EXPECT_EQ(defaults.data(unreadableKey), document);
    EXPECT_EQ(SettingsStore::load(defaults), edited);

    // The calibration is still there to be read back from the kept document.
    const auto kept = json::parseObject(*defaults.data(unreadableKey));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(json::toDouble(kept->value(u"baselinePitch")), 0.12);
    EXPECT_EQ(kept->value(u"uprightGravity").toArray(), QJsonArray({0.01, 0.2, -0.98}));

    // Set aside once: later saves leave the key alone.
    defaults.remove(unreadableKey);
    // With the copy removed, a second setting aside would show up as the key coming back.
    store.setSettings(AppSettings::defaults());
    EXPECT_FALSE(defaults.contains(unreadableKey));
}

TEST(SettingsStoreTest, OnlyAnUnreadableDocumentIsSetAside)
{
    const QString unreadableKey = QStringLiteral("stelvane.settings.unreadable");
    // The last element is what the unreadable key should hold after one save, with nullopt for
    // nothing. Text counts as unreadable even when its content would be valid settings, and it is
    // kept as the same bytes.
    for (const auto& [name, store, kept] :
        std::vector<std::tuple<const char*, std::function<void(Defaults&)>, std::optional<QByteArray>>>{
            {"missing", [](Defaults&) {}, std::nullopt},
            {"readable", [](Defaults& d) { d.setData(key, R"({"cueVolume": 0.3})"); }, std::nullopt},
            {"truncated", [](Defaults& d) { d.setData(key, R"({"uprightGravity": [0.01, 0.2)"); },
                QByteArray(R"({"uprightGravity": [0.01, 0.2)")},
            {"text", [](Defaults& d) { d.setString(key, QStringLiteral(R"({"cueVolume": 0.3})")); },
                QByteArray(R"({"cueVolume": 0.3})")},
        }) {
        SCOPED_TRACE(name);
        MemoryDefaults defaults;
        store(defaults);
        SettingsStore settings(defaults);
        // One save is enough, and it happens even where the value does not change, as in the
        // "missing" case.
        settings.setSettings(AppSettings::defaults());
        EXPECT_EQ(defaults.data(unreadableKey), kept);
    }
}

// A settings file damaged by hand or by a bad disk: a line that cannot be read costs that line
// only, so a calibration elsewhere survives; when it is lost, the store says so. Either way the
// file as it was is kept aside before the first save writes over it.
TEST(SettingsStoreTest, ADamagedSettingsFileIsKeptAsideAndSaysWhetherTheCalibrationSurvived)
{
    const QByteArray settingsKey = "stelvane.settings=";
    // Each edit gets the good file and where its settings line begins and ends.
    const struct {
        const char* name;
        // The end is the position of the line break, so replacing from begin to end leaves the
        // break in place.
        std::function<QByteArray(QByteArray text, qsizetype begin, qsizetype end)> edit;
        bool calibrationSurvives;
    } rows[] = {
        {"a stray quote in another line",
            [](QByteArray text, qsizetype begin, qsizetype) { return text.insert(begin, "note=\"it's\n"); }, true},
        {"a broken later copy of the settings",
            [&](QByteArray text, qsizetype, qsizetype) { return text + settingsKey + "\"@ByteArray({\n"; }, true},
        {"a stray quote in the settings line",
            [&](QByteArray text, qsizetype begin, qsizetype) { return text.insert(begin + settingsKey.size(), '"'); },
            false},
        {"a broken settings value",
            [&](QByteArray text, qsizetype begin, qsizetype end) {
                // The "@ByteArray" wrapper is closed, but the JSON inside it stops after the
                // colon.
                return text.replace(begin, end - begin, settingsKey + "@ByteArray({\"baselinePitch\":)");
            },
            false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, so no row can meet a file kept aside by another.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("global.orrowin.stelvane.mac.conf"));
        {
            // Scoped so that this object is gone before the file is read and damaged below.
            SettingsFileDefaults defaults(path);
            SettingsStore(defaults).setSettings(test::calibratedSettings());
        }
        const QByteArray good = test::readAll(path);
        const qsizetype begin = good.indexOf(settingsKey);
        // A result of -1 would otherwise reach the edits as a position.
        ASSERT_GE(begin, 0);
        const QByteArray damaged = row.edit(good, begin, good.indexOf('\n', begin));
        ASSERT_TRUE(test::writeFile(path, damaged));

        // Opened only after the damage, so its first read meets the damaged file.
        SettingsFileDefaults defaults(path);
        SettingsStore store(defaults);
        EXPECT_EQ(store.foundUnreadable(), !row.calibrationSurvives);
        EXPECT_EQ(store.settings().baselinePitch == test::calibratedSettings().baselinePitch, row.calibrationSurvives);
        EXPECT_TRUE(store.keptAsidePath().isEmpty());
        QSignalSpy kept(&store, &SettingsStore::unreadableFileChanged);

        AppSettings edited = store.settings();
        edited.cueVolume = 0.25;
        store.setSettings(edited);
        EXPECT_FALSE(store.lastSaveFailed());
        // Expected for every row, including those whose calibration was read without loss.
        EXPECT_EQ(kept.size(), 1);
        // The copy is the whole damaged file, not just its settings line.
        EXPECT_EQ(test::readAll(store.keptAsidePath()), damaged);
        // A separate read-only instance reads the path again, so the match does not rest on what
        // the first one holds in memory.
        EXPECT_EQ(SettingsStore::load(SettingsFileDefaults(path, SettingsFileDefaults::Access::readOnly)), edited);
    }
}

} // namespace
} // namespace stelvane
