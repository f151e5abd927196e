/*
 * Changes settings through the view models of a built container and checks where the change
 * arrives: the settings file, the store warning, the palette and activation policy, the history
 * and the last finished session. The fixture points suite at a settings file in a temporary
 * folder, and build() makes the container over whatever suite points to, so a test that needs
 * another file object sets suite first. The shell follows the settings after start(), so tests
 * that expect a palette or policy call it before the change. The last test needs no container and
 * works on a settings stage of its own.
 */
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/SettingsFileDefaults.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/settings/AccountSyncViewModel.h"
#include "app/settings/SettingsViewModel.h"
#include "app/shell/StoreWarning.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"
#include "shared/SchemePalette.h"
#include "tests/settings/SettingsStage.h"
#include "tests/shell/ContainerFixture.h"
#include "tests/support/FullDisk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace stelvane {
namespace {

// The container over a real settings file.
class SettingsWiringTest : public test::ContainerFixture {
protected:
    // The body runs after the members are made, so the pointer leads to a finished object. It must
    // be set before build() is called.
    SettingsWiringTest() { suite = &settingsFile; }

    // The settings as another reader of the file finds them now.
    std::optional<AppSettings> settingsInFile() const
    {
        // A new reader on each call sees what is on disk and not what settingsFile holds in
        // memory. Read-only access keeps the check from changing the file it looks at.
        const SettingsFileDefaults reader(path, SettingsFileDefaults::Access::readOnly);
        return SettingsStore::load(reader);
    }

    // The order of these three matters: the path is made from the folder and the file object from
    // the path. They are destroyed in reverse, so the file object goes before its folder is
    // removed.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("global.orrowin.stelvane.mac.conf"));
    SettingsFileDefaults settingsFile{path};
};

TEST_F(SettingsWiringTest, AWriteThroughTheModelReachesTheSettingsFileAtOnce)
{
    const auto container = build();

    container->settings().binding(SettingsViewModel::Plain::beepSound).setValue(BeepSound::marimba);

    // The raw bytes are read straight after setValue, with no sync and no event processing, so a
    // save put off until later would fail.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("marimba"));
}

// A full disk through the file's write: the warning the banner and the tray panel show, the
// settings kept as set, and the next write saving every change since.
TEST_F(SettingsWiringTest, AFailedWriteShowsTheSettingsWarningAndTheNextWriteLosesNothing)
{
    bool diskFull = false;
    // The write consults diskFull each time it runs, so flipping the flag later makes the same
    // object fail or succeed. Both are declared before the container and so outlive it.
    SettingsFileDefaults seamed(path, SettingsFileDefaults::Access::readWrite, test::fullDiskWhile(diskFull));
    suite = &seamed;
    const auto container = build();
    QObject screen;
    std::vector<std::optional<QString>> shown;
    followStoreWarning(
        *container, &screen, [&shown](const std::optional<QString>& warning) { shown.push_back(warning); });
    // Following reports the current state at once, without waiting for a change: one call so far,
    // with no warning.
    ASSERT_EQ(shown, (std::vector<std::optional<QString>>{std::nullopt}));

    diskFull = true;
    container->settings().binding(SettingsViewModel::Plain::beepSound).setValue(BeepSound::marimba);
    EXPECT_EQ(shown.back(), QStringLiteral("Your settings couldn't be saved. Check free disk space."));
    EXPECT_TRUE(container->settingsStore().lastSaveFailed());
    EXPECT_EQ(container->settingsStore().settings().beepSound, BeepSound::marimba);
    // The file may hold no settings at all yet, as nothing was saved successfully before. The
    // defaults stand in for that case, and they must not already be the new sound.
    EXPECT_NE(settingsInFile().value_or(AppSettings::defaults()).beepSound, BeepSound::marimba);

    diskFull = false;
    // A different setting is changed on purpose. The sound can only reach the file if this save
    // writes the whole settings and not just the value that changed.
    container->settings().binding(SettingsViewModel::Plain::breakIntervalMinutes).setValue(45);
    EXPECT_EQ(shown.back(), std::nullopt);
    EXPECT_FALSE(container->settingsStore().lastSaveFailed());
    const auto saved = settingsInFile();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->beepSound, BeepSound::marimba);
    EXPECT_EQ(saved->breakIntervalMinutes, 45);
    EXPECT_EQ(*saved, container->settingsStore().settings());
}

// Settings lost to a damaged file: the banner and the tray panel say so from the start, and where
// the old file went once the first save has kept it aside. The next run starts from the new file
// and says nothing.
TEST_F(SettingsWiringTest, SettingsThatCannotBeReadAreReportedUntilReplaced)
{
    // settingsFile is open on the same path, so it is synced before the file is overwritten by
    // hand.
    ASSERT_TRUE(settingsFile.sync());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The value opens a quotation mark that is never closed, so the file exists but its settings
    // can't be parsed.
    file.write("[General]\nstelvane.settings=\"@ByteArray({\\\"baselinePitch\\\":0.2})\n");
    file.close();
    // Opened after the damage, so this object meets the broken text when it reads the file.
    SettingsFileDefaults damaged(path);
    suite = &damaged;
    {
        const auto container = build();
        QObject screen;
        std::vector<std::optional<QString>> shown;
        followStoreWarning(
            *container, &screen, [&shown](const std::optional<QString>& warning) { shown.push_back(warning); });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.back(),
            QStringLiteral("Your saved settings couldn't be read, so Stelvane started with default settings. The old "
                           "file will be kept as a copy when settings are next saved."));

        // The first successful save is what moves the old file aside, and the warning has to
        // change with it in the same call.
        container->settings().binding(SettingsViewModel::Plain::breakIntervalMinutes).setValue(45);
        ASSERT_FALSE(damaged.keptAsidePath().isEmpty());
        // The name of the copy isn't known in advance, so the expected text takes it from the file
        // object. The check above makes sure it isn't empty.
        EXPECT_EQ(shown.back(),
            QStringLiteral("Your saved settings couldn't be read, so Stelvane started with default settings. The old "
                           "file was kept as %1.")
                .arg(damaged.keptAsidePath()));
    }

    // A new object on the same path plays the next start. The container of the first run has been
    // destroyed at the end of the block.
    SettingsFileDefaults nextRun(path);
    suite = &nextRun;
    EXPECT_EQ(storeWarning(*build()), std::nullopt);
}

TEST_F(SettingsWiringTest, DeletionsReachEveryDeviceOnlyThroughTheMirroredStore)
{
    // The second row is entitled to the cloud but fell back to a local store, and it still expects
    // false. An open cloud store decides the answer, not the entitlement.
    for (const StoreFacts facts : {StoreFacts{.isCloudOpen = true, .isCloudEntitled = true},
             StoreFacts{.cloudFellBack = true, .isCloudEntitled = true}, StoreFacts{}}) {
        SCOPED_TRACE(facts.isCloudOpen);
        EXPECT_EQ(build(facts)->settings().deletesEverywhere(), facts.isCloudOpen);
    }
}

TEST_F(SettingsWiringTest, TheThemeAndMenuBarOnlyWritersReachTheShellOnceStarted)
{
    const auto container = build();
    SettingsViewModel& settings = container->settings();
    settings.setAppearanceMode(AppearanceMode::dark);
    EXPECT_EQ(app.installedPalette, std::nullopt); // nothing is wired before start

    container->start();
    settings.setAppearanceMode(AppearanceMode::dark);
    settings.setMenuBarOnlyMode(true);
    EXPECT_EQ(app.installedPalette, schemePalette(ColorScheme::dark));
    EXPECT_EQ(app.policy, ActivationPolicy::accessory);

    // start() and the changes above may have activated the app already, so the count is compared
    // with this value and not with zero. Leaving menu bar only mode adds one activation and the
    // change of palette adds none.
    const int activations = app.activations;
    settings.setMenuBarOnlyMode(false);
    settings.setAppearanceMode(AppearanceMode::light);
    EXPECT_EQ(app.policy, ActivationPolicy::regular);
    EXPECT_EQ(app.activations, activations + 1);
    EXPECT_EQ(app.installedPalette, schemePalette(ColorScheme::light));
}

TEST_F(SettingsWiringTest, ResetEverythingEmptiesTheHistoryRestoresTheShellAndAsksForOnboarding)
{
    const auto container = build();
    container->start();
    ASSERT_TRUE(container->historyStore().recordSession(
        PostureSession{.startDate = start.addingSeconds(-600), .endDate = start, .goodPostureDuration = 600}));
    // This id belongs to no stored session, so the reset has to clear it whether or not a record
    // matches.
    container->setLastFinishedSessionID(QUuid::createUuid());
    container->settings().setMenuBarOnlyMode(true);
    container->settings().setAppearanceMode(AppearanceMode::dark);

    container->settings().resetEverything();

    EXPECT_TRUE(container->historyStore().allSessions()->isEmpty());
    // The reset must leave readable default settings in the file. A file without settings gives no
    // value and fails the comparison.
    EXPECT_EQ(settingsInFile(), AppSettings::defaults());
    EXPECT_EQ(container->lastFinishedSessionID(), std::nullopt);
    EXPECT_EQ(app.policy, ActivationPolicy::regular);
    // No installed palette means the platform's own is in use again; installing a light one would
    // not pass.
    EXPECT_EQ(app.installedPalette, std::nullopt);
    // No scene can open windows yet, so the request waits in the opener.
    EXPECT_EQ(windows.pending(), QList<WindowID>{WindowID::onboarding});
}

TEST_F(SettingsWiringTest, TheCallbacksDoNothingOnceTheirTargetsAreGone)
{
    auto container = build();
    container->start();
    // Copies of the callbacks outlive the container; they must not reach its destroyed objects.
    const auto onHistoryChanged = container->settings().onHistoryChanged();
    const auto onAppearanceModeChanged = container->settings().onAppearanceModeChanged();
    // Destroys the container while the two copies stay callable. Each has to notice that its
    // target is gone, or the calls below would use freed memory.
    container.reset();

    onHistoryChanged();
    onAppearanceModeChanged(AppearanceMode::dark);
    EXPECT_EQ(app.installedPalette, std::nullopt);
}

TEST_F(SettingsWiringTest, TheAccountModelSeesWhatTheLaunchOpenedAndTheStoredSwitch)
{
    // The switch is stored before any container is built, as the model reads it from the suite.
    settingsFile.setBool(ModelStore::cloudEnabledKey, true);
    const struct {
        const char* name;
        StoreFacts facts;
    } rows[] = {
        {"this desktop", {}},
        {"mirrored", {.isCloudOpen = true, .isCloudEntitled = true}},
        {"fell back", {.cloudFellBack = true, .isCloudEntitled = true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto container = build(row.facts);
        const AccountSyncViewModel& model = container->accountSync();
        EXPECT_EQ(model.isSyncAvailable(), row.facts.isCloudEntitled);
        EXPECT_EQ(model.syncOpenFailed(), row.facts.cloudFellBack);
        // The switch shows the stored choice, so it is on in every row, even where sync isn't
        // available or fell back. None of these states asks for a relaunch either.
        EXPECT_TRUE(model.syncEnabled());
        EXPECT_FALSE(model.needsRelaunch());
    }
    EXPECT_EQ(build()->accountSync().statusText(), QStringLiteral("Sync isn't available in this build."));
}

TEST_F(SettingsWiringTest, TheAccountModelsHistoryDeletionEmptiesTheStoreAndReloadsTheScreens)
{
    const auto container = build();
    container->start();
    ASSERT_TRUE(container->historyStore().recordSession(
        PostureSession{.startDate = start.addingSeconds(-600), .endDate = start, .goodPostureDuration = 600}));
    // Loads the session into the screen's model first. The empty list at the end then has to come
    // from a reload after the deletion, which the test doesn't trigger itself.
    container->history().reload();
    container->setLastFinishedSessionID(QUuid::createUuid());

    container->accountSync().deleteHistory();

    EXPECT_TRUE(container->historyStore().allSessions()->isEmpty());
    EXPECT_EQ(container->lastFinishedSessionID(), std::nullopt);
    EXPECT_TRUE(container->history().sessions().isEmpty());
}

TEST(DeleteHistoryForAccountTest, DoesNothingOnceTheSettingsModelIsGone)
{
    MemoryDefaults suite;
    test::SettingsStage stage(suite, Date{800'000'000.0});
    ASSERT_TRUE(
        stage.history->recordSession(PostureSession{.startDate = Date{799'999'000.0}, .endDate = Date{799'999'600.0}}));
    // The callback is made from the model but kept by the caller, so it can outlive the model. The
    // stage still owns the history, which lets the test see that the session survives.
    const auto deleteHistory = AppContainer::deleteHistoryForAccount(*stage.model);
    stage.model.reset();

    deleteHistory();

    EXPECT_EQ(stage.history->allSessions()->size(), 1);
    EXPECT_FALSE(stage.log.contains(QStringLiteral("discardSession")));
}

} // namespace
} // namespace stelvane
