/*
 * Checks how a demo run prepares settings, reads its calibration file, finds its bundled files and
 * recognises its own profile. The fixture tests build a whole container with a DemoRun in its
 * environment, while the plain tests call the demo functions directly with tables of inputs.
 * Preparation has to happen while the container is built, and it must leave existing settings
 * untouched, even unreadable ones. The profile checks use a hand-made process environment, so the
 * folders of the machine running them play no part.
 */
#include "app/shell/DemoRun.h"
#include "app/engine/MacSessionManager.h"
#include "app/services/OutputDeviceObserving.h"
#include "app/storage/SettingsStore.h"
#include "tests/shell/ContainerFixture.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The pitch differs from the 0.0 of the bundled calibration, so the two can't be mistaken for each
// other.
const demo::Calibration levelHead{.baselinePitch = 0.05, .uprightGravity = {0.0, 0.0, -1.0}};

class DemoRunTest : public test::ContainerFixture {
protected:
    // Filled in before the test body calls build(); a test that wants another demo run overwrites
    // it first.
    void SetUp() override { demoRun = AppContainer::Environment::DemoRun{.calibration = levelHead}; }
};

TEST_F(DemoRunTest, AFreshProfileIsPreparedAndTheRecordingStartsASession)
{
    const auto container = build();
    // Read before start(), so these checks show that build() alone prepares the profile.
    const AppSettings& settings = container->settingsStore().settings();
    EXPECT_TRUE(settings.hasCompletedOnboarding);
    EXPECT_EQ(settings.baselinePitch, levelHead.baselinePitch);
    EXPECT_EQ(settings.uprightGravity, levelHead.uprightGravity);
    // Stored, so a second run finds it written.
    EXPECT_TRUE(defaults.contains(SettingsStore::settingsKey));
    // Loads from the defaults again rather than asking the live store, which proves that the
    // values were written and not just held in memory.
    EXPECT_EQ(SettingsStore::load(defaults)->baselinePitch, levelHead.baselinePitch);

    // The recording playing is the headset arriving: auto-start takes it from there.
    container->start();
    // headMotion points at the fake source handed out while the container was built, so this line
    // needs build() to have run.
    platform.headMotion->connectHeadset();
    test::settle();
    EXPECT_TRUE(container->devices().isHeadphonesConnected());
    // Monitoring is expected only after the head has been held level, not straight after the
    // connection.
    holdLevel(10);
    EXPECT_TRUE(container->session().isMonitoring());
}

TEST_F(DemoRunTest, SettingsThatExistAreLeftAlone)
{
    // Both rows leave something under the settings key. The second isn't valid JSON, yet it still
    // counts as existing settings and must not be replaced.
    const struct {
        const char* name;
        std::function<void(Defaults&)> store;
    } rows[] = {
        {"written, not calibrated", [](Defaults& profile) { SettingsStore(profile).setSettings(AppSettings{}); }},
        {"unreadable", [](Defaults& profile) { profile.setData(SettingsStore::settingsKey, "{not json"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new profile for each row, so nothing stored by one row reaches the next.
        MemoryDefaults profile;
        row.store(profile);
        // Built after row.store has run, so the store starts from what the row left in the
        // profile.
        SettingsStore settings(profile);
        // A usable calibration is offered and must be declined: false is returned, and the
        // settings stay uncalibrated with onboarding still to do.
        EXPECT_FALSE(demo::prepareSettings(profile, settings, levelHead));
        EXPECT_FALSE(settings.settings().isCalibrated());
        EXPECT_FALSE(settings.settings().hasCompletedOnboarding);
    }
    // Without a calibration the demo only plays its recording.
    demoRun = AppContainer::Environment::DemoRun{};
    const auto container = build();
    EXPECT_FALSE(defaults.contains(SettingsStore::settingsKey));
}

TEST(DemoCalibrationTest, ReadsOnlyAWellFormedFile)
{
    // Most rows break one rule at a time. 1e999 is beyond the range of a double. In the "huge but
    // finite length" row the squares of 1e300 would overflow, while the length itself, about
    // 1.4e300, still fits, so the file must be accepted. The last row is valid JSON followed by
    // 5000 spaces, which leaves its size as the only reason to refuse it.
    const struct {
        const char* name;
        QByteArray text;
        bool readable;
    } rows[] = {
        {"level", R"({"baselinePitch": 0.05, "uprightGravity": [0, 0, -1]})", true},
        {"not JSON", "baselinePitch=0", false},
        {"an array", "[0, 0, -1]", false},
        {"no pitch", R"({"uprightGravity": [0, 0, -1]})", false},
        {"pitch as text", R"({"baselinePitch": "0", "uprightGravity": [0, 0, -1]})", false},
        {"two components", R"({"baselinePitch": 0, "uprightGravity": [0, -1]})", false},
        {"four components", R"({"baselinePitch": 0, "uprightGravity": [0, 0, -1, 0]})", false},
        {"all zero", R"({"baselinePitch": 0, "uprightGravity": [0, 0, 0]})", false},
        {"a null component", R"({"baselinePitch": 0, "uprightGravity": [0, null, -1]})", false},
        {"overflowing number", R"({"baselinePitch": 1e999, "uprightGravity": [0, 0, -1]})", false},
        {"huge but finite length", R"({"baselinePitch": 0, "uprightGravity": [1e300, 1e300, 0]})", true},
        {"too long", "{\"baselinePitch\": 0, \"uprightGravity\": [0, 0, -1]}" + QByteArray(5000, ' '), false},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calibration.json"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile file(path);
        // Truncate matters because all rows share one path: without it the tail of a longer
        // earlier text would remain behind a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.text);
        file.close();
        const auto calibration = demo::readCalibration(path);
        EXPECT_EQ(calibration.has_value(), row.readable);
    }
    // A file that can't be opened gives an error result, just like a malformed one.
    EXPECT_FALSE(demo::readCalibration(folder.filePath(QStringLiteral("missing.json"))).has_value());
}

TEST(DemoCalibrationTest, TheBundledFilesSitBesideTheProgram)
{
    // The program's name and its bin folder are dropped, and share/stelvane is put beside bin.
    EXPECT_EQ(demo::dataPath(QStringLiteral("/opt/Stelvane.app/bin/stelvane"), demo::recordingName),
        QStringLiteral("/opt/Stelvane.app/share/stelvane/demo-motion.txt"));
    // The build folder is joined in at compile time, so this reads the calibration file that the
    // build itself put in place.
    const QString built
        = demo::dataPath(QStringLiteral(STELVANE_BINARY_DIR "/Stelvane.app/bin/stelvane"), demo::calibrationName);
    const auto calibration = demo::readCalibration(built);
    ASSERT_TRUE(calibration.has_value()) << calibration.error().toStdString();
    EXPECT_EQ(calibration->baselinePitch, 0.0);
    EXPECT_EQ(calibration->uprightGravity, (QList<double>{0.0, 0.0, -1.0}));
}

// The profile lies in the user's state folder whatever the other folders say; the demo counts
// as in it only while all three of its folders point there.
TEST(DemoProfileTest, LiesInTheStateFolderAndIsKnownByItsThreeFolders)
{
    // An empty profile means that none can be worked out. A relative XDG_STATE_HOME is passed over
    // in favour of HOME, a relative HOME gives nothing, and the trailing slash of "/h/" must not
    // turn into a double one.
    const struct {
        const char* name;
        QStringList variables;
        std::optional<QString> profile;
    } rows[] = {
        {"the state folder", {QStringLiteral("XDG_STATE_HOME=/s"), QStringLiteral("HOME=/h")},
            QStringLiteral("/s/global.orrowin.stelvane.mac/demo")},
        {"no state folder", {QStringLiteral("HOME=/h/")},
            QStringLiteral("/h/.local/state/global.orrowin.stelvane.mac/demo")},
        {"a relative state folder", {QStringLiteral("XDG_STATE_HOME=s"), QStringLiteral("HOME=/h")},
            QStringLiteral("/h/.local/state/global.orrowin.stelvane.mac/demo")},
        {"a relative home", {QStringLiteral("HOME=h")}, std::nullopt},
        {"neither", {}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared at once, so a row sees just its own variables and not those of the process
        // running the tests.
        QProcessEnvironment environment(QProcessEnvironment::InheritFromParent);
        environment.clear();
        for (const QString& variable : row.variables) {
            // Splits at the first equals sign; the second call takes everything after it, so a
            // value may contain further ones.
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        }
        EXPECT_EQ(demo::profileFolder(environment), row.profile);
        // Having a profile folder isn't enough: until the variables below point into it, the demo
        // is not in its own profile.
        EXPECT_FALSE(demo::isInOwnProfile(environment));
        if (!row.profile) {
            continue;
        }
        const QString profile = *row.profile;
        for (const demo::ProfileVariable& variable : demo::profileVariables(profile)) {
            // The added slash makes the folder lie inside the profile; a sibling whose name merely
            // begins the same way wouldn't pass.
            EXPECT_TRUE(variable.folder.startsWith(profile + u'/')) << variable.name;
            environment.insert(QString::fromLatin1(variable.name), variable.folder);
        }
        EXPECT_TRUE(demo::isInOwnProfile(environment));
        // Moving a single folder back out is enough to lose the profile.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/h/.local/share"));
        EXPECT_FALSE(demo::isInOwnProfile(environment));
    }
}

} // namespace
} // namespace stelvane
