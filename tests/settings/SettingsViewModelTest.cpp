/*
 * Drives the settings model directly and checks the settings in the store, the document saved in
 * the defaults and the calls made to the services. In-memory defaults lie under the store, so
 * saved() can decode what a write left behind and compare it with settings(). Service calls,
 * history revisions and test callbacks go to one log, whose order the reset tests compare in full.
 * Permission answers come when a test calls answer(), which leaves room to change settings or
 * destroy the model in between. Time stands still at start, so expected dates are exact.
 */
#include "app/settings/SettingsViewModel.h"

#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/SettingsStore.h"
#include "tests/engine/EngineFakes.h"
#include "tests/settings/SettingsStage.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/support/TestCalendar.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace stelvane {
namespace {

using test::HeldNotifications;
using test::RecordingSession;
using test::ScriptedLoginItem;

constexpr Date start{800'000'000.0};

using test::calendarIn;

// The settings in memory; a base, so they exist before the stage that stores into them.
struct MemorySuite {
    MemoryDefaults defaults;
};

class SettingsViewModelTest : public ::testing::Test, protected MemorySuite, protected test::SettingsStage {
protected:
    SettingsViewModelTest()
        : test::SettingsStage(defaults, start)
    {
        // The history here is the real store and writes no log, so its revision signal supplies
        // the entry. The entry has this name whatever raised the signal, so a test that records a
        // session clears the log before comparing it.
        QObject::connect(
            history.get(), &HistoryStore::revisionChanged, [this] { log.append(QStringLiteral("deleteAll")); });
    }

    const AppSettings& settings() const { return store.settings(); }
    // What the defaults hold now, as the next launch would read it.
    std::optional<AppSettings> saved() const { return SettingsStore::load(defaults); }
    // Forgets the saved document, so the next save shows.
    void forgetSaved() { defaults.remove(SettingsStore::settingsKey); }
};

// --- The write rule

TEST_F(SettingsViewModelTest, EveryWriteStampsTheFirstCalibrationOfCalibratedSettingsAndSavesAtOnce)
{
    // A write takes one of two routes, a plain binding or a setter with side effects, and both
    // must keep the same rule for stamping and saving.
    struct Row {
        const char* name;
        bool calibrated;
        std::function<void(SettingsViewModel&)> write;
    };
    const Row rows[] = {
        {"plain field, calibrated", true,
            [](SettingsViewModel& m) { m.binding(SettingsViewModel::Plain::soundEnabled).setValue(false); }},
        {"plain field, uncalibrated", false,
            [](SettingsViewModel& m) { m.binding(SettingsViewModel::Plain::soundEnabled).setValue(false); }},
        {"side-effect writer, calibrated", true, [](SettingsViewModel& m) { m.setMenuBarOnlyMode(true); }},
        {"side-effect writer, uncalibrated", false, [](SettingsViewModel& m) { m.setMenuBarOnlyMode(true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.setSettings(row.calibrated ? test::calibratedSettings() : AppSettings{});
        row.write(*model);
        // The stamp is the virtual clock's time, which is still start. Settings without a
        // calibration get no date from the same write.
        EXPECT_EQ(settings().firstCalibrationDate, row.calibrated ? std::optional(start) : std::nullopt);
        // Compared without moving the clock, so a save put off until later would fail here.
        EXPECT_EQ(saved(), settings());
    }
}

TEST_F(SettingsViewModelTest, AStampedDateStaysAndAnUnchangedValueStillSaves)
{
    AppSettings calibrated = test::calibratedSettings();
    // A date other than start, so that stamping it again would be noticed.
    calibrated.firstCalibrationDate = Date{5.0};
    store.setSettings(calibrated);
    // The write below changes no value, so with the old document still in place the last check
    // would pass even if nothing had been saved.
    forgetSaved();

    model->binding(SettingsViewModel::Plain::pauseWhenLocked).setValue(true); // already true

    EXPECT_EQ(settings().firstCalibrationDate, Date{5.0});
    EXPECT_EQ(saved(), calibrated);
}

// --- Plain bindings

TEST_F(SettingsViewModelTest, EachPlainBindingWritesItsFieldAndOnlyDetectionSettingsReloadTheDetector)
{
    struct Row {
        const char* name;
        std::function<void(SettingsViewModel&)> write;
        std::function<bool(SettingsViewModel&, const AppSettings&)> holds;
        bool reloads;
    };
    // Each writes a value other than the default and checks both the store and the binding.
    auto row = [](const char* name, auto setting, auto value, bool reloads) {
        // The lambdas copy the setting and the value, so they stay valid after row() returns, and
        // std::function hides the differing types so that the rows fit one table.
        return Row{name, [setting, value](SettingsViewModel& m) { m.binding(setting).setValue(value); },
            [setting, value](SettingsViewModel& m, const AppSettings& s) {
                // The dot binds tighter than .*, so this takes the pointer to member out of the
                // setting and reads that field of s.
                return s.*setting.field == value && m.binding(setting).value() == value;
            },
            reloads};
    };
    using P = SettingsViewModel::Plain;
    // Only the first three settings reload the detector; adaptiveSensitivityEnabled does not, in
    // spite of its name.
    const Row rows[] = {
        row("sensitivity", P::sensitivity, SensitivityLevel::strict, true),
        row("warningDelay", P::warningDelay, WarningDelay::thirtySeconds, true),
        row("warningIntervalSeconds", P::warningIntervalSeconds, qint64{15}, true),
        row("adaptiveSensitivityEnabled", P::adaptiveSensitivityEnabled, false, false),
        row("showSessionSummaryOnStop", P::showSessionSummaryOnStop, false, false),
        row("beepSound", P::beepSound, BeepSound::marimba, false),
        row("soundEnabled", P::soundEnabled, false, false),
        row("cueVolume", P::cueVolume, 0.2, false),
        row("audioDuckingEnabled", P::audioDuckingEnabled, true, false),
        row("streakReminderEnabled", P::streakReminderEnabled, true, false),
        row("breakRemindersEnabled", P::breakRemindersEnabled, false, false),
        row("breakIntervalMinutes", P::breakIntervalMinutes, qint64{45}, false),
        row("autoStartOnConnect", P::autoStartOnConnect, false, false),
        row("pauseWhenLocked", P::pauseWhenLocked, false, false),
        row("autoCheckUpdates", P::autoCheckUpdates, false, false),
        row("autoInstallUpdates", P::autoInstallUpdates, true, false),
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Fresh settings and a zero count keep one row's writes out of the next row's checks.
        store.setSettings(AppSettings{});
        session.reloads = 0;

        r.write(*model);
        EXPECT_TRUE(r.holds(*model, settings()));
        EXPECT_EQ(saved(), settings());
        // The same value again still saves and still reloads.
        forgetSaved();
        r.write(*model);
        EXPECT_TRUE(r.holds(*model, settings()));
        EXPECT_EQ(saved(), settings());
        // Two writes give two reloads for a detection setting, although the second brings the same
        // value: the model does not skip a write that changes nothing.
        EXPECT_EQ(session.reloads, r.reloads ? 2 : 0);
    }
}

// A binding may be kept longer than the model it came from. Afterwards the store still holds
// strict while the binding reads balanced, the default, so the binding has no link of its own to
// the store. The reload count stays at the one from the first write.
TEST_F(SettingsViewModelTest, ABindingOutlivingItsModelReadsDefaultsAndWritesNothing)
{
    auto binding = model->binding(SettingsViewModel::Plain::sensitivity);
    binding.setValue(SensitivityLevel::strict);
    ASSERT_EQ(binding.value(), SensitivityLevel::strict);

    model.reset();
    binding.setValue(SensitivityLevel::relaxed);

    EXPECT_EQ(settings().sensitivity, SensitivityLevel::strict);
    EXPECT_EQ(binding.value(), SensitivityLevel::balanced);
    EXPECT_EQ(session.reloads, 1);
}

TEST_F(SettingsViewModelTest, ReadsFollowTheStoreAndTheModelsOwnValuesNotifyOnce)
{
    // The two signals have separate duties: the first reports a change in the store, including one
    // made past the model, and the second reports the values the model itself holds.
    QSignalSpy settingsSpy(model.get(), &SettingsViewModel::settingsChanged);
    QSignalSpy changedSpy(model.get(), &SettingsViewModel::changed);

    configure([](AppSettings& s) { s.beepSound = BeepSound::ping; }); // written elsewhere
    EXPECT_EQ(settingsSpy.count(), 1);
    EXPECT_EQ(model->binding(SettingsViewModel::Plain::beepSound).value(), BeepSound::ping);

    model->setDeletesEverywhere(false); // unchanged
    // This also shows that the store write above did not raise the model's own signal.
    EXPECT_EQ(changedSpy.count(), 0);
    model->setDeletesEverywhere(true);
    model->setOnHistoryChanged({});
    model->setOnHistoryChanged({}); // a callback assignment always notifies
    // One for the flag that really changed and two for the callback assignments, so 1 + 2 = 3.
    EXPECT_EQ(changedSpy.count(), 3);
}

// --- Modes

TEST_F(SettingsViewModelTest, ModeWritersCallTheirCallbacksOnEveryWrite)
{
    QList<bool> menuBarOnly;
    QList<AppearanceMode> appearances;
    model->setOnMenuBarOnlyModeChanged([&](bool on) { menuBarOnly.append(on); });
    model->setOnAppearanceModeChanged([&](AppearanceMode mode) { appearances.append(mode); });

    // The second call of each pair repeats the stored value and the callback still runs, so a
    // listener has to cope with being told the same mode twice.
    model->setMenuBarOnlyMode(false);
    model->setMenuBarOnlyMode(false);
    model->setAppearanceMode(AppearanceMode::dark);
    model->setAppearanceMode(AppearanceMode::dark);

    EXPECT_EQ(menuBarOnly, (QList<bool>{false, false}));
    EXPECT_EQ(appearances, (QList<AppearanceMode>{AppearanceMode::dark, AppearanceMode::dark}));
    EXPECT_EQ(settings().appearanceMode, AppearanceMode::dark);
}

// --- Notifications and the daily reminder

TEST_F(SettingsViewModelTest, NotificationsSwitchedOnStayOnOnlyWhenPermitted)
{
    // The switch is saved as on before the answer and taken back on a refusal. That permission was
    // asked for is recorded either way.
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted ? "granted" : "refused");
        store.setSettings(AppSettings{});
        // Starts from off, so the value seen before the answer must come from the model.
        configure([](AppSettings& s) { s.notificationsEnabled = false; });

        model->setNotificationsEnabled(true);
        EXPECT_TRUE(settings().notificationsEnabled); // saved on at once
        notifications.answer(granted);

        EXPECT_EQ(settings().notificationsEnabled, granted);
        EXPECT_TRUE(settings().hasRequestedNotificationAuthorization);
    }
    // Switching off asks for no permission, so no new request is waiting.
    model->setNotificationsEnabled(false);
    EXPECT_EQ(notifications.pendingRequests(), 0u);
}

TEST_F(SettingsViewModelTest, DailyReminderFollowsThePermissionAnswer)
{
    struct Row {
        const char* name;
        bool granted;
        bool remindersEnabled;
        bool notificationsEnabled;
        std::vector<HeldNotifications::Reminder> scheduled;
    };
    // A refusal undoes the reminder switch and leaves notifications off. A grant keeps the
    // reminder, turns notifications on with it and schedules the stored time, 7:45.
    const Row rows[] = {
        {"refused", false, false, false, {}},
        {"granted", true, true, true, {{7, 45}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.setSettings(AppSettings{});
        configure([](AppSettings& s) {
            s.notificationsEnabled = false;
            s.reminderHour = 7;
            s.reminderMinute = 45;
        });
        // The fake keeps earlier times, so each row empties the list for itself.
        notifications.scheduled.clear();

        model->setRemindersEnabled(true);
        EXPECT_TRUE(settings().remindersEnabled);
        // The switch alone schedules nothing; that waits for the answer.
        EXPECT_TRUE(notifications.scheduled.empty());
        notifications.answer(row.granted);

        EXPECT_EQ(settings().remindersEnabled, row.remindersEnabled);
        EXPECT_EQ(settings().notificationsEnabled, row.notificationsEnabled);
        EXPECT_TRUE(settings().hasRequestedNotificationAuthorization);
        EXPECT_EQ(notifications.scheduled, row.scheduled);
    }
}

TEST_F(SettingsViewModelTest, SwitchingTheReminderOffCancelsAtOnceAndAPendingGrantNoLongerSchedules)
{
    model->setRemindersEnabled(true);
    model->setRemindersEnabled(false);
    // The exact list shows that the cancellation goes out while the permission request is still
    // open.
    EXPECT_EQ(log, (QStringList{QStringLiteral("requestAuthorization"), QStringLiteral("cancelDailyReminder")}));

    // The late grant meets the settings as they are now: notifications are on afterwards, but the
    // reminder was switched off meanwhile and stays unscheduled.
    notifications.answer(true);

    EXPECT_TRUE(notifications.scheduled.empty());
    EXPECT_FALSE(settings().remindersEnabled);
    EXPECT_TRUE(settings().notificationsEnabled);
}

TEST_F(SettingsViewModelTest, TwoPendingRequestsEachWriteOnlyTheirOwnOutcome)
{
    configure([](AppSettings& s) { s.notificationsEnabled = false; });
    model->setNotificationsEnabled(true);
    model->setRemindersEnabled(true);
    // Written while both requests wait. It is still false at the end, so an answer changes its own
    // fields in the current settings and does not write back a copy taken when the request was
    // made.
    model->binding(SettingsViewModel::Plain::soundEnabled).setValue(false); // meanwhile

    // The oldest request is answered first, so this refusal turns notifications off and leaves the
    // reminder on, whose own request is still open.
    notifications.answer(false); // the notifications switch's request
    EXPECT_FALSE(settings().notificationsEnabled);
    EXPECT_TRUE(settings().remindersEnabled);

    // The second answer turns notifications on again over the earlier refusal and schedules 9:00,
    // the default time, since this test sets none.
    notifications.answer(true); // the reminder's request
    EXPECT_TRUE(settings().notificationsEnabled);
    EXPECT_TRUE(settings().remindersEnabled);
    EXPECT_EQ(notifications.scheduled, (std::vector<HeldNotifications::Reminder>{{9, 0}}));
    EXPECT_FALSE(settings().soundEnabled);
}

TEST_F(SettingsViewModelTest, AnAnswerArrivingAfterTheModelIsGoneChangesNothing)
{
    bool answered = false;
    model->setRemindersEnabled(true);
    model->requestNotificationAuthorization([&](bool) { answered = true; });
    // Taken after the requests, so it includes what the asking itself has written.
    const AppSettings before = settings();

    // The notifications fake still holds both callbacks. Run without the model, they must neither
    // touch the settings nor reach the caller's own callback, which is why answered stays false.
    model.reset();
    notifications.answer(false);
    notifications.answer(true);

    EXPECT_EQ(settings(), before);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(notifications.scheduled.empty());
}

TEST_F(SettingsViewModelTest, RequestingPermissionAnswersTheCallerAfterRecordingIt)
{
    std::optional<bool> answer;
    // The expectation sits inside the callback, so it sees the settings at the moment the caller
    // is told and not some time later.
    model->requestNotificationAuthorization([&](bool granted) {
        answer = granted;
        EXPECT_TRUE(settings().hasRequestedNotificationAuthorization);
    });
    notifications.answer(true);
    EXPECT_EQ(answer, true);

    model->refreshNotificationAuthorization();
    EXPECT_EQ(log.last(), QStringLiteral("refreshAuthorization"));
}

TEST_F(SettingsViewModelTest, ChangingTheReminderTimeReschedulesOnlyWhileRemindersAreOn)
{
    // Berlin moves its clocks from 2:00 to 3:00 on this day, so 18:30 comes only 17.5 hours after
    // midnight. A time worked out from the hours elapsed since midnight would come out as 17:30,
    // while reading the calendar's own parts gives 18 and 30.
    const Date evening = *calendar.date(QDate(2026, 3, 29), QTime(18, 30));

    model->setReminderTime(evening);
    EXPECT_EQ(settings().reminderHour, 18);
    EXPECT_EQ(settings().reminderMinute, 30);
    EXPECT_TRUE(notifications.scheduled.empty());

    // Written to the store and not through setRemindersEnabled(), so no permission request is
    // opened and only the change of time can schedule.
    configure([](AppSettings& s) { s.remindersEnabled = true; });
    model->setReminderTime(*calendar.date(QDate(2026, 3, 29), QTime(6, 5)));
    EXPECT_EQ(notifications.scheduled, (std::vector<HeldNotifications::Reminder>{{6, 5}}));
    EXPECT_EQ(notifications.pendingRequests(), 0u);
    EXPECT_EQ(saved(), settings());
}

TEST_F(SettingsViewModelTest, TheReminderTimeIsReadInTheCalendarOfTheMoment)
{
    configure([](AppSettings& s) {
        s.reminderHour = 7;
        s.reminderMinute = 45;
    });
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        // Moves the zone under a model that already exists. The settings keep an hour and a minute
        // and not an instant, so 7:45 has to stay 7:45 in each zone.
        calendar = calendarIn(zone);
        const auto parts = calendar.components(model->reminderTime());
        ASSERT_TRUE(parts);
        EXPECT_EQ(std::pair(parts->hour, parts->minute), std::pair(7, 45));
    }

    // A time the calendar cannot read stores 9:00; stored values that name no time read as now.
    model->setReminderTime(Date{std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(std::pair(settings().reminderHour, settings().reminderMinute), std::pair(qint64{9}, qint64{0}));
    // Hours run from 0 to 23, so 24 names no time of day and the model falls back to the clock,
    // which still stands at start.
    configure([](AppSettings& s) { s.reminderHour = 24; });
    EXPECT_EQ(model->reminderTime(), start);
}

// --- Login item

TEST_F(SettingsViewModelTest, SwitchingLaunchAtLoginShowsWhatTheLoginItemNeeds)
{
    struct Row {
        const char* name;
        bool on;
        bool fails;
        std::optional<LoginItemState> stateAfter;
        bool switchAfter;
        std::optional<QString> message;
    };
    // A failed switch ends with the setting off in both directions, even where the item still
    // reports enabled. A switch to on that succeeds keeps the setting on, also when the item needs
    // approval or is not found, and the message then tells which. Switching off leaves no message,
    // even in the approval state.
    const Row rows[] = {
        {"on fails", true, true, LoginItemState::notRegistered, false, SettingsViewModel::loginItemFailedMessage},
        {"off fails", false, true, LoginItemState::enabled, false, SettingsViewModel::loginItemFailedMessage},
        {"on needs approval", true, false, LoginItemState::requiresApproval, true,
            SettingsViewModel::loginItemApprovalMessage},
        {"on not found", true, false, LoginItemState::notFound, true, SettingsViewModel::loginItemNotFoundMessage},
        {"on enabled", true, false, LoginItemState::enabled, true, std::nullopt},
        {"off", false, false, LoginItemState::requiresApproval, false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the opposite value in place, followed by a switch that succeeds, so that the call
        // under test is a real change of direction.
        configure([&](AppSettings& s) { s.launchAtLoginEnabled = !row.on; });
        model->setLaunchAtLogin(!row.on);
        loginItem.switchFails = row.fails;
        loginItem.stateAfterSwitch = row.stateAfter;

        model->setLaunchAtLogin(row.on);

        EXPECT_EQ(settings().launchAtLoginEnabled, row.switchAfter);
        EXPECT_EQ(model->loginItemMessage(), row.message);
        // Cleared so that the next row's preparing switch succeeds and leaves the item's state
        // alone.
        loginItem.switchFails = false;
        loginItem.stateAfterSwitch.reset();
    }
    EXPECT_TRUE(SettingsViewModel::loginItemFailedMessage.contains(QStringLiteral("autostart folder")));
}

TEST_F(SettingsViewModelTest, RefreshingTheLoginItemMakesTheSwitchFollowTheSystem)
{
    // The message an earlier failed switch left; most states keep it.
    const QString earlier = SettingsViewModel::loginItemFailedMessage;
    struct Row {
        LoginItemState state;
        bool switchAfter;
        std::optional<QString> message;
    };
    // Only enabled keeps the switch on, and it also clears the message. The approval state puts
    // its own message in place, and the other three leave the earlier text standing.
    const Row rows[] = {
        {LoginItemState::notFound, false, earlier},
        {LoginItemState::notRegistered, false, earlier},
        {LoginItemState::unknown, false, earlier},
        {LoginItemState::requiresApproval, false, SettingsViewModel::loginItemApprovalMessage},
        {LoginItemState::enabled, true, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        // A failing switch is how the earlier message gets there. It also stores the setting as
        // off, so the setting is put back to on before the refresh is tried.
        loginItem.switchFails = true;
        model->setLaunchAtLogin(true);
        loginItem.switchFails = false;
        configure([](AppSettings& s) { s.launchAtLoginEnabled = true; });
        // Set directly, with no switch involved, as if the system had changed the item on its own.
        loginItem.current = row.state;

        model->refreshLoginItemMessage();

        EXPECT_EQ(settings().launchAtLoginEnabled, row.switchAfter);
        EXPECT_EQ(model->loginItemMessage(), row.message);
        // Nothing is logged after the refresh, so the setting is corrected without a further call
        // to register or unregister.
        EXPECT_EQ(log.last(), QStringLiteral("loginItem.refresh"));
    }
}

// --- Resets

TEST_F(SettingsViewModelTest, ResetEverythingRunsEveryStepInOrderAndStoresTheDefaults)
{
    ASSERT_TRUE(history->recordSession(PostureSession{.startDate = start.addingSeconds(-600), .endDate = start}));
    AppSettings used = test::calibratedSettings();
    used.firstCalibrationDate = Date{5.0};
    used.hasCompletedOnboarding = true;
    used.launchAtLoginEnabled = true;
    used.menuBarOnlyMode = true;
    used.appearanceMode = AppearanceMode::dark;
    used.remindersEnabled = true;
    store.setSettings(used);
    loginItem.switchFails = true; // ignored
    // Leaves a message for the reset to clear. The failure stays switched on, so the reset's own
    // unregister call fails too and the steps after it must still run.
    model->setLaunchAtLogin(true);
    ASSERT_TRUE(model->loginItemMessage());
    model->setOnMenuBarOnlyModeChanged([this](bool on) { log.append(QStringLiteral("menuBarOnly %1").arg(on)); });
    model->setOnAppearanceModeChanged(
        [this](AppearanceMode mode) { log.append(QStringLiteral("appearance ") + toRaw(mode)); });
    model->setOnHistoryChanged([this] { log.append(QStringLiteral("historyChanged")); });
    model->setOnRequestOnboarding([this] { log.append(QStringLiteral("onboarding")); });
    // The failed switch above stored off; with the setting on again, the reset has a login item to
    // unregister.
    configure([](AppSettings& s) { s.launchAtLoginEnabled = true; });
    // Drops the entries made while preparing, so the comparison covers the reset alone.
    log.clear();

    model->resetEverything();

    // The session is discarded first, before the history is deleted. The test's callbacks come
    // after the service calls, with onboarding at the very end, when the rest has been reset. The
    // bool is formatted as a number, hence the 0 for off.
    EXPECT_EQ(log,
        (QStringList{QStringLiteral("discardSession"), QStringLiteral("cancelDailyReminder"),
            QStringLiteral("deleteAll"), QStringLiteral("loginItem.unregister"), QStringLiteral("loginItem.refresh"),
            QStringLiteral("menuBarOnly 0"), QStringLiteral("appearance system"), QStringLiteral("historyChanged"),
            QStringLiteral("onboarding")}));
    EXPECT_EQ(settings(), AppSettings::defaults());
    EXPECT_EQ(saved(), AppSettings::defaults());
    // The message is gone although the unregister call failed, so a reset does not report that
    // error.
    EXPECT_FALSE(model->loginItemMessage());
    EXPECT_TRUE(history->allSessions()->isEmpty());
}

TEST_F(SettingsViewModelTest, ResetEverythingWithNothingToUndoStillRunsItsUnconditionalSteps)
{
    model->setOnMenuBarOnlyModeChanged([this](bool) { log.append(QStringLiteral("menuBarOnly")); });
    model->setOnAppearanceModeChanged([this](AppearanceMode) { log.append(QStringLiteral("appearance")); });
    model->setOnHistoryChanged([this] { log.append(QStringLiteral("historyChanged")); });
    model->setOnRequestOnboarding([this] { log.append(QStringLiteral("onboarding")); });

    model->resetEverything();

    // Compared with the full list, the login item calls and the two mode callbacks are missing,
    // because those settings already hold their defaults. An empty history is still deleted and
    // reported.
    EXPECT_EQ(log,
        (QStringList{QStringLiteral("discardSession"), QStringLiteral("cancelDailyReminder"),
            QStringLiteral("deleteAll"), QStringLiteral("historyChanged"), QStringLiteral("onboarding")}));
}

TEST_F(SettingsViewModelTest, ResetCalibrationForgetsTheCalibrationButNotWhenItFirstHappened)
{
    AppSettings calibrated = test::calibratedSettings();
    calibrated.reclinedGravity = QList<double>{0.0, -0.7, -0.7};
    // A date other than start, so both a cleared date and a renewed one would fail the comparison.
    calibrated.firstCalibrationDate = Date{5.0};
    // A setting with no part in the calibration, which has to survive the reset.
    calibrated.beepSound = BeepSound::chime;
    store.setSettings(calibrated);
    model->setOnHistoryChanged([this] { log.append(QStringLiteral("historyChanged")); });

    model->resetCalibration();

    // Built from a copy with just three fields emptied, so the comparison also catches a change to
    // any other setting.
    AppSettings expected = calibrated;
    expected.baselinePitch.reset();
    expected.uprightGravity.reset();
    expected.reclinedGravity.reset();
    EXPECT_EQ(settings(), expected);
    EXPECT_EQ(saved(), expected);
    // There is no deleteAll entry: the recorded history stays, although the history callback runs.
    EXPECT_EQ(log, (QStringList{QStringLiteral("discardSession"), QStringLiteral("historyChanged")}));
}

// --- Cue preview

TEST_F(SettingsViewModelTest, PreviewPlaysTheChosenCueEvenWithSoundOff)
{
    configure([](AppSettings& s) {
        s.soundEnabled = false;
        s.beepSound = BeepSound::pluck;
        s.cueVolume = 0.3;
        s.audioDuckingEnabled = true;
    });

    model->previewSound();

    ASSERT_EQ(audio.cues.size(), 1u);
    // The cue, its volume and the ducking come from the stored settings; only the sound switch is
    // passed over.
    EXPECT_EQ(audio.cues[0].sound, BeepSound::pluck);
    EXPECT_EQ(audio.cues[0].volume, 0.3);
    EXPECT_TRUE(audio.cues[0].ducking);
}

} // namespace
} // namespace stelvane
