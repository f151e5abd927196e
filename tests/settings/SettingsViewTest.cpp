#include "app/settings/SettingsView.h"

#include "app/foundation/SettingsFileDefaults.h"
#include "app/settings/AlertsSettingsPane.h"
#include "app/settings/FormStepper.h"
#include "app/settings/GeneralSettingsPane.h"
#include "app/settings/SettingsViewModel.h"
#include "app/storage/SettingsStore.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/settings/AccountSyncStage.h"
#include "tests/settings/SettingsStage.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/ui_kit/FakeDialogs.h"
#include "tests/update/UpdateStage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace stelvane {
namespace {

using Pane = SettingsView::Pane;

// Written as a constant and not read from the clock, so the stage starts from the same instant on
// every run.
constexpr Date start{800'000'000.0};

// The settings in a file of a temporary folder; a base, so the file exists before the stage
// that stores into it.
struct FileSuite {
    // Members are built in the order they are declared: the folder must exist before the path is
    // taken from it, and the path before the file is opened. Destruction runs backwards, so the
    // file object is gone before the folder is removed.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("global.orrowin.stelvane.mac.conf"));
    SettingsFileDefaults file{path};
};

// The settings view over the real settings model, a settings file and fakes for the services.
class SettingsViewTest : public ::testing::Test, protected FileSuite, protected test::SettingsStage {
protected:
    // Bases are also built in declaration order, so FileSuite's file is alive by the time the
    // stage receives it.
    SettingsViewTest()
        : test::SettingsStage(file, start)
    {
    }

    // Can be called more than once in a test; the view made last is the one that find(), shown()
    // and pick() search.
    SettingsView& open(SettingsView::Options options = {.hasTrayHost = true})
    {
        // Filled in only when the test gave no callback of its own. Capturing this is fine because
        // the fixture owns the view that holds the callback.
        if (!options.onCalibrate) {
            options.onCalibrate = [this] { ++calibrations; };
        }
        // The new view is complete before the assignment destroys the former one, so on a second
        // call both exist for a moment over the same model.
        view = std::make_unique<SettingsView>(
            *model, *accounts.model, updates.checker(), kit, dialogs, std::move(options));
        // isVisible() is true only when the ancestors are shown too, so the scroll bar checks need
        // a window that is really shown.
        view->show();
        return *view;
    }

    // The settings as the next launch reads them from the file.
    AppSettings saved() const
    {
        const SettingsFileDefaults reader(path, SettingsFileDefaults::Access::readOnly);
        // Default settings stand in when nothing could be loaded, so a test that expects a changed
        // value fails if nothing was stored.
        return SettingsStore::load(reader).value_or(AppSettings{});
    }

    // Looks through the whole widget tree, including panes that are not selected. A miss returns
    // null after recording the name; EXPECT is used because gtest's ASSERT macros cannot leave a
    // function that returns a value.
    template <class W = QWidget>
    W* find(const char* name) const
    {
        auto* found = view->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Shown to the user: visible, though perhaps scrolled out of the pane's view.
    bool shown(const char* name) const { return find(name)->isVisibleTo(view.get()); }

    // Picks a combo box's entry with the keyboard, as a user would.
    void pick(const char* name, const QString& text)
    {
        // Sending keys goes through the combo box's own input handling, which a call to
        // setCurrentIndex() would skip.
        auto* combo = find<QComboBox>(name);
        const int target = combo->findText(text);
        // findText() gives -1 for an unknown entry. ASSERT leaves this helper only, not the test
        // that called it, but the failure is still recorded.
        ASSERT_GE(target, 0) << text.toStdString();
        // Each key moves one entry towards the target: from index 0 to 2 takes two Down presses.
        // The combo box must be enabled, since otherwise the index would not move and the loop
        // would not end.
        while (combo->currentIndex() != target) {
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    KitEnvironment kit;
    // Takes the settings file from a base class, which is built before any member declared here.
    test::AccountSyncStage accounts{file, *history, {}};
    test::FakeDialogs dialogs;
    test::UpdateStage updates;
    // Declared after the objects it is given, so it is destroyed before them; the bases outlive
    // them all.
    std::unique_ptr<SettingsView> view;
    // Raised by the callback that open() supplies by default.
    int calibrations = 0;
};

TEST_F(SettingsViewTest, OpensOnGeneralAndKeepsItsSizeOnEveryTab)
{
    SettingsView& settings = open();
    EXPECT_EQ(settings.selection(), Pane::general);
    EXPECT_EQ(settings.count(), 5);
    // General comes last because it is already selected at the start; as the first entry it would
    // switch nothing.
    for (const Pane pane : {Pane::detection, Pane::alerts, Pane::data, Pane::about, Pane::general}) {
        SCOPED_TRACE(toRaw(pane).toStdString());
        settings.setSelection(pane);
        EXPECT_EQ(settings.selection(), pane);
        EXPECT_EQ(settings.size(), SettingsView::contentSize);
    }
    EXPECT_EQ(settings.tabText(4), QStringLiteral("About"));
    // Raw names are matched by case: "about" gives the pane, while "About", the tab's caption,
    // gives nothing.
    EXPECT_EQ(fromRaw<Pane>(u"about"), Pane::about);
    EXPECT_EQ(fromRaw<Pane>(u"About"), std::nullopt);
}

TEST_F(SettingsViewTest, APaneShowsItsScrollBarOnlyWhileItsContentDoesNotFit)
{
    // As each pane comes on screen (what its first frame draws) and once the events have run.
    SettingsView& settings = open();
    // Only the alerts pane is taller than the fixed content size, so a row added to another pane
    // can turn its expectation round.
    const struct {
        Pane pane;
        bool scrolls;
    } rows[] = {
        {Pane::general, false},
        {Pane::alerts, true},
        {Pane::detection, false},
        {Pane::data, false},
        {Pane::about, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toRaw(row.pane).toStdString());
        settings.setSelection(row.pane);
        // The cast gives null if a pane is not a scroll area, and the ASSERT then stops the test
        // before the pointer is used.
        const auto* form = qobject_cast<QScrollArea*>(settings.paneWidget(row.pane));
        ASSERT_TRUE(form);
        // Read before any event is processed: a bar that is corrected only by a later layout would
        // already have been wrong in the first frame.
        EXPECT_EQ(form->verticalScrollBar()->isVisible(), row.scrolls) << "as it comes on screen";
        QCoreApplication::processEvents();
        EXPECT_EQ(form->verticalScrollBar()->isVisible(), row.scrolls) << "laid out";
    }

    // A pane made too short for its content gains the bar, and loses it again when it fits.
    GeneralSettingsPane pane(*model, true);
    // Lets show() lay the pane out and mark it visible without putting a second window on the
    // screen.
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.resize(SettingsView::contentSize);
    pane.show();
    EXPECT_FALSE(pane.verticalScrollBar()->isVisible());
    pane.resize(SettingsView::contentSize.width(), 200);
    EXPECT_TRUE(pane.verticalScrollBar()->isVisible());
    // A maximum above 0 means there is content to scroll to, so the bar is not merely drawn.
    EXPECT_GT(pane.verticalScrollBar()->maximum(), 0);
    pane.resize(SettingsView::contentSize);
    EXPECT_FALSE(pane.verticalScrollBar()->isVisible());

    // Sized to its content, the pane gains the bar when a row appears.
    const int width = SettingsView::contentSize.width();
    // heightForWidth() gives the height the content needs at this width, so the pane fits exactly
    // and a single further row must overflow it.
    pane.resize(width, pane.widget()->heightForWidth(width));
    EXPECT_FALSE(pane.verticalScrollBar()->isVisible());
    // A failed login switch is the way to make a new row appear while the pane stays the same
    // size.
    loginItem.switchFails = true;
    pane.findChild<QCheckBox*>(QStringLiteral("launchAtLogin"))->click();
    // Without the row, the check on the bar below would say nothing about growing content.
    ASSERT_TRUE(pane.findChild<QWidget*>(QStringLiteral("loginItemMessageRow"))->isVisibleTo(&pane));
    // The new row only posts a request for layout. Delivering that one kind of event lays the
    // content out without running everything else that is queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(pane.verticalScrollBar()->isVisible());
}

TEST_F(SettingsViewTest, EveryControlStoresItsSettingAtOnce)
{
    // Break reminders start on so that the interval has a visible stepper, and the last row can
    // then switch them off.
    configure([](AppSettings& s) {
        s.breakRemindersEnabled = true;
        // Only then does a stored notificationsEnabled count.
        s.hasRequestedNotificationAuthorization = true;
    });
    open();
    // Numbers are one step from where the control starts: the repeat goes from 10 to 11 seconds,
    // the break interval from 30 down to 25 minutes. The slider counts in hundredths, so 80 is
    // stored as 0.8. The view stays on General throughout, since click() and setValue() also work
    // on widgets in panes that are not on screen.
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<bool(const AppSettings&)> stored;
    } rows[] = {
        {"theme", [&] { pick("theme", QStringLiteral("Dark")); },
            [](const AppSettings& s) { return s.appearanceMode == AppearanceMode::dark; }},
        {"menu bar only", [&] { find<QCheckBox>("menuBarOnly")->click(); },
            [](const AppSettings& s) { return s.menuBarOnlyMode; }},
        {"headset start", [&] { find<QCheckBox>("autoStartOnConnect")->click(); },
            [](const AppSettings& s) { return !s.autoStartOnConnect; }},
        {"pause when locked", [&] { find<QCheckBox>("pauseWhenLocked")->click(); },
            [](const AppSettings& s) { return !s.pauseWhenLocked; }},
        {"sensitivity", [&] { pick("sensitivity", QStringLiteral("Strict")); },
            [](const AppSettings& s) { return s.sensitivity == SensitivityLevel::strict; }},
        {"adaptive", [&] { find<QCheckBox>("adaptiveSensitivity")->click(); },
            [](const AppSettings& s) { return !s.adaptiveSensitivityEnabled; }},
        {"nudge delay", [&] { pick("nudgeDelay", QStringLiteral("30s")); },
            [](const AppSettings& s) { return s.warningDelay == WarningDelay::thirtySeconds; }},
        {"repeat", [&] { find<FormStepper>("repeatInterval")->incrementButton()->click(); },
            [](const AppSettings& s) { return s.warningIntervalSeconds == 11; }},
        {"cue sound", [&] { pick("cueSound", QStringLiteral("Marimba")); },
            [](const AppSettings& s) { return s.beepSound == BeepSound::marimba; }},
        {"volume", [&] { find<QSlider>("cueVolume")->setValue(80); },
            [](const AppSettings& s) { return s.cueVolume == 0.8; }},
        {"dim", [&] { find<QCheckBox>("audioDucking")->click(); },
            [](const AppSettings& s) { return s.audioDuckingEnabled; }},
        {"notifications off", [&] { find<QCheckBox>("notifications")->click(); },
            [](const AppSettings& s) { return !s.notificationsEnabled; }},
        {"summary", [&] { find<QCheckBox>("sessionSummary")->click(); },
            [](const AppSettings& s) { return !s.showSessionSummaryOnStop; }},
        {"break interval", [&] { find<FormStepper>("breakInterval")->decrementButton()->click(); },
            [](const AppSettings& s) { return s.breakIntervalMinutes == 25; }},
        {"breaks off", [&] { find<QCheckBox>("breakReminders")->click(); },
            [](const AppSettings& s) { return !s.breakRemindersEnabled; }},
    };
    // Rows share one view and their changes add up, so the order counts: the break interval is
    // changed before breaks are switched off, which hides its stepper.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        // Reading the file right after the action, with no wait, is what "at once" demands; a
        // write put off to a timer would fail here.
        EXPECT_TRUE(row.stored(saved()));
    }
    // The theme note follows the pick, and the preview plays what is set.
    EXPECT_EQ(find<QLabel>("themeNote")->text(),
        QStringLiteral("Stelvane always uses the dark appearance, even when your computer is light."));
    // Marimba and ducking were set by rows above, so the cue shows that the preview takes the
    // current settings and not the defaults.
    find<QAbstractButton>("preview")->click();
    ASSERT_EQ(audio.cues.size(), 1U);
    EXPECT_EQ(audio.cues.front().sound, BeepSound::marimba);
    EXPECT_TRUE(audio.cues.front().ducking);
}

TEST_F(SettingsViewTest, OnlyLevelDelayAndRepeatReloadTheDetector)
{
    open();
    const struct {
        const char* name;
        std::function<void()> act;
        int reloads;
    } rows[] = {
        {"sensitivity", [&] { pick("sensitivity", QStringLiteral("Relaxed")); }, 1},
        {"nudge delay", [&] { pick("nudgeDelay", QStringLiteral("2s")); }, 1},
        {"repeat", [&] { find<FormStepper>("repeatInterval")->decrementButton()->click(); }, 1},
        {"adaptive", [&] { find<QCheckBox>("adaptiveSensitivity")->click(); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The counter runs on through the rows, so each one is compared with the value just before
        // its own action.
        const int before = session.reloads;
        row.act();
        // The adaptive switch does store its setting, as the test above shows, yet must leave the
        // detector alone.
        EXPECT_EQ(session.reloads - before, row.reloads);
    }
}

TEST_F(SettingsViewTest, ResetCalibrationFollowsTheCalibrationAndKeepsTheFirstDate)
{
    open().setSelection(Pane::detection);
    EXPECT_FALSE(shown("resetCalibration"));
    EXPECT_EQ(
        find<QLabel>("calibrationNote")->text(), QStringLiteral("Calibrate your neutral posture before monitoring."));

    // A calibration saved elsewhere (the calibration window) shows without reopening the pane.
    store.setSettings(test::calibratedSettings());
    // The value written does not matter here. The calibration went straight into the store, and it
    // is this write through the model that adds the date.
    model->binding(SettingsViewModel::Plain::soundEnabled).setValue(true); // stamps the first date
    const std::optional<Date> firstCalibration = store.settings().firstCalibrationDate;
    // Guards the comparison below: two missing dates would be equal, and the check would pass
    // without showing that a date was kept.
    ASSERT_TRUE(firstCalibration);
    EXPECT_TRUE(shown("resetCalibration"));
    EXPECT_EQ(find<QLabel>("calibrationNote")->text(),
        QStringLiteral("Recalibrate if your chair, desk or tracker position changes."));

    // Reset removes the calibration from the file but leaves the first date, and also discards the
    // session that ran on that calibration.
    find<QAbstractButton>("resetCalibration")->click();
    EXPECT_FALSE(shown("resetCalibration"));
    EXPECT_FALSE(saved().isCalibrated());
    EXPECT_EQ(saved().firstCalibrationDate, firstCalibration);
    EXPECT_TRUE(log.contains(QStringLiteral("discardSession")));

    // Exactly one call also shows that the reset above did not start a calibration itself.
    find<QAbstractButton>("calibrate")->click();
    EXPECT_EQ(calibrations, 1);
}

TEST_F(SettingsViewTest, TheSteppersStopAtTheirEnds)
{
    configure([](AppSettings& s) { s.breakRemindersEnabled = true; });
    open();
    const struct {
        const char* name;
        int minimum;
        int maximum;
        int step;
    } rows[] = {
        {"repeatInterval", 5, 15, 1},
        {"breakInterval", 15, 90, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* stepper = find<FormStepper>(row.name);
        // Shared by both loops as a limit, 100 up to the top and 200 in total, so a button that
        // never goes disabled fails the test and does not hang it. The real ranges need far fewer:
        // 10 clicks span 5 to 15, and 15 clicks span 15 to 90.
        int clicks = 0;
        while (stepper->incrementButton()->isEnabled() && clicks++ < 100) {
            stepper->incrementButton()->click();
        }
        EXPECT_EQ(stepper->value(), row.maximum);
        // The key goes to the stepper itself, past its disabled button, so the value has to be
        // held at the end by more than the button's state.
        QTest::keyClick(stepper, Qt::Key_Up);
        EXPECT_EQ(stepper->value(), row.maximum);
        // One click back from the top proves the step size: 15 goes to 14, and 90 goes to 85.
        stepper->decrementButton()->click();
        EXPECT_EQ(stepper->value(), row.maximum - row.step);
        while (stepper->decrementButton()->isEnabled() && clicks++ < 200) {
            stepper->decrementButton()->click();
        }
        EXPECT_EQ(stepper->value(), row.minimum);
        QTest::keyClick(stepper, Qt::Key_Down);
        EXPECT_EQ(stepper->value(), row.minimum);
    }
    // Both steppers were left at their minimum, so the file must hold the last value reached and
    // not one passed on the way.
    EXPECT_EQ(saved().warningIntervalSeconds, 5);
    EXPECT_EQ(saved().breakIntervalMinutes, 15);
    EXPECT_EQ(find<FormStepper>("repeatInterval")->valueText(), QStringLiteral("5s"));
    EXPECT_EQ(find<FormStepper>("breakInterval")->labelText(), QStringLiteral("Every 15 min"));
}

TEST_F(SettingsViewTest, DisabledStatesFollowThePermissionTheSoundAndTheNotifications)
{
    using A = NotificationAuthorization;
    open().setSelection(Pane::alerts);
    // Runs all 16 combinations of four permission states, sound and notifications on one open
    // view. Each pass writes the same four settings, so nothing carries over from the pass before.
    for (const A status : {A::notDetermined, A::authorized, A::denied, A::unavailable}) {
        for (const bool sound : {false, true}) {
            for (const bool notificationsOn : {false, true}) {
                SCOPED_TRACE(toRaw(status).toStdString() + (sound ? " sound" : " silent")
                    + (notificationsOn ? " notifying" : " quiet"));
                configure([&](AppSettings& s) {
                    s.soundEnabled = sound;
                    s.notificationsEnabled = notificationsOn;
                    s.remindersEnabled = true;
                    s.streakReminderEnabled = true;
                });
                notifications.setStatus(status);
                // notDetermined does not count as blocked: the user can still be asked, so the
                // switches stay usable.
                const bool blocked = status == A::denied || status == A::unavailable;
                // isEnabledTo() also counts a disabled parent between the control and the view, so
                // this holds whether the control or its surrounding row was switched off.
                EXPECT_EQ(find("cueSound")->isEnabledTo(view.get()), sound);
                EXPECT_EQ(find("cueVolume")->isEnabledTo(view.get()), sound);
                EXPECT_EQ(find("preview")->isEnabledTo(view.get()), sound);
                // Ducking does not depend on the cue sound and stays available in silence.
                EXPECT_TRUE(find("audioDucking")->isEnabledTo(view.get()));
                EXPECT_EQ(find("notifications")->isEnabled(), !blocked);
                EXPECT_EQ(find("dailyReminder")->isEnabled(), !blocked);
                // The streak note needs the notifications switch as well as the permission, while
                // the daily reminder above needs only the permission.
                EXPECT_EQ(find("streakReminder")->isEnabled(), !blocked && notificationsOn);
                // Disabled switches keep showing, and keep, what is stored.
                EXPECT_EQ(find<QCheckBox>("notifications")->isChecked(), notificationsOn);
                EXPECT_TRUE(find<QCheckBox>("dailyReminder")->isChecked());
                EXPECT_TRUE(saved().remindersEnabled);
            }
        }
    }
}

TEST_F(SettingsViewTest, ThePermissionRowTellsEachStateAndOffersItsAction)
{
    using A = NotificationAuthorization;
    open().setSelection(Pane::alerts);
    const struct {
        A status;
        const char* symbol;
        const char* button; // none when empty
    } rows[] = {
        {A::notDetermined, "bell.badge", "Allow Notifications…"},
        {A::authorized, "checkmark.circle.fill", "Open Notification Settings"},
        {A::denied, "bell.slash.fill", "Open Notification Settings"},
        {A::unavailable, "exclamationmark.triangle.fill", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toRaw(row.status).toStdString());
        notifications.setStatus(row.status);
        // The sentence is compared with the pane's own table, so the wording is kept in one place.
        // The symbol is checked in that table only, not in a widget.
        EXPECT_EQ(find<QLabel>("permissionSentence")->text(), AlertsSettingsPane::permissionRow(row.status).sentence);
        EXPECT_EQ(AlertsSettingsPane::permissionRow(row.status).symbol, QString::fromUtf8(row.symbol));
        auto* button = find<QAbstractButton>("permissionButton");
        // An empty caption in the row means there must be no button, as for unavailable, where
        // there is nothing to ask for or open.
        EXPECT_EQ(button->isVisibleTo(view.get()), *row.button != '\0');
        if (*row.button != '\0') {
            EXPECT_EQ(button->text(), QString::fromUtf8(row.button));
        }
    }

    notifications.setStatus(A::notDetermined);
    // Before the user has been asked, the button sends a request; it stays pending because the
    // fake is not given an answer here.
    find<QAbstractButton>("permissionButton")->click();
    EXPECT_EQ(notifications.pendingRequests(), 1U);

    notifications.setStatus(A::authorized);
    find<QAbstractButton>("permissionButton")->click();
    EXPECT_EQ(notifications.settingsOpened, 1);
    // Where the desktop has no settings program the button stays, disabled.
    notifications.canOpenSettings = false;
    // The status is changed after the flag, so the row drawn for the new state already takes the
    // flag into account.
    notifications.setStatus(A::denied);
    EXPECT_TRUE(shown("permissionButton"));
    EXPECT_FALSE(find("permissionButton")->isEnabled());
}

TEST_F(SettingsViewTest, ThePaneReadsThePermissionAgainEachTimeItIsShown)
{
    open();
    // Drops what opening the window logged, leaving only the pane switches to be counted.
    log.clear();
    view->setSelection(Pane::alerts);
    view->setSelection(Pane::general);
    view->setSelection(Pane::alerts);
    // Two visits to the alerts pane give two reads, and the return to General between them adds
    // none.
    EXPECT_EQ(log.count(QStringLiteral("refreshAuthorization")), 2);
}

TEST_F(SettingsViewTest, TheTimePickerShowsOnlyWithRemindersOnAndReschedules)
{
    // Set before the view exists, so the pane meets the granted permission when it first appears.
    notifications.status = NotificationAuthorization::authorized;
    open().setSelection(Pane::alerts);
    EXPECT_FALSE(shown("reminderTime"));

    find<QCheckBox>("dailyReminder")->click();
    // The fake holds the request until the test answers it, so the stored value and the picker are
    // checked only after the grant.
    notifications.answer(true);
    EXPECT_TRUE(saved().remindersEnabled);
    EXPECT_TRUE(shown("reminderTime"));
    auto* time = find<QTimeEdit>("reminderTime");
    EXPECT_EQ(time->time(), QTime(9, 0));
    // The expected format comes from the locale data and is not spelt out, because its exact text
    // can differ between Qt releases.
    EXPECT_EQ(time->displayFormat(), QLocale(QStringLiteral("en_US")).timeFormat(QLocale::ShortFormat));

    time->setTime(QTime(7, 45));
    EXPECT_EQ(saved().reminderHour, 7);
    EXPECT_EQ(saved().reminderMinute, 45);
    // Turning the reminder on may have scheduled entries before, so only the latest one is
    // compared; it must carry the new hour and minute together.
    EXPECT_EQ(notifications.scheduled.back(), (test::HeldNotifications::Reminder{7, 45}));

    find<QCheckBox>("dailyReminder")->click();
    EXPECT_FALSE(shown("reminderTime"));
}

TEST_F(SettingsViewTest, TheBreakNoteShowsOnlyWhenBlockedAndPromptsAreOn)
{
    using A = NotificationAuthorization;
    open().setSelection(Pane::alerts);
    for (const A status : {A::notDetermined, A::authorized, A::denied, A::unavailable}) {
        for (const bool breaks : {false, true}) {
            SCOPED_TRACE(toRaw(status).toStdString() + (breaks ? " on" : " off"));
            configure([&](AppSettings& s) { s.breakRemindersEnabled = breaks; });
            notifications.setStatus(status);
            // With breaks on, denied shows the note and notDetermined does not. The interval
            // stepper follows the switch alone, whatever the permission.
            EXPECT_EQ(shown("breaksBlockedNote"), breaks && (status == A::denied || status == A::unavailable));
            EXPECT_EQ(shown("breakInterval"), breaks);
        }
    }
}

TEST_F(SettingsViewTest, MenuBarOnlyNeedsATrayHostAndKeepsItsValueWithout)
{
    configure([](AppSettings& s) { s.menuBarOnlyMode = true; });
    // Without a tray host the box is disabled but still shows the stored choice, so that choice is
    // neither lost nor hidden.
    SettingsView& settings = open({.hasTrayHost = false});
    auto* box = find<QCheckBox>("menuBarOnly");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    // A host can turn up while the window is open, and the same box must then become usable
    // without a new view.
    settings.setTrayHost(true);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(saved().menuBarOnlyMode);
}

TEST_F(SettingsViewTest, AFailedLoginItemSpringsBackAndApprovalClearsTheRowOnReturn)
{
    open();
    EXPECT_FALSE(shown("loginItemMessageRow"));

    loginItem.switchFails = true;
    find<QCheckBox>("launchAtLogin")->click();
    // The click had checked the box; after the failure it must match the real state again, and
    // nothing may be stored as on.
    EXPECT_FALSE(find<QCheckBox>("launchAtLogin")->isChecked());
    EXPECT_FALSE(saved().launchAtLoginEnabled);
    EXPECT_TRUE(shown("loginItemMessageRow"));
    EXPECT_EQ(find<QLabel>("loginItemMessage")->text(), SettingsViewModel::loginItemFailedMessage);
    find<QAbstractButton>("openLoginItems")->click();
    EXPECT_EQ(loginItem.settingsOpened, 1);

    // Waiting for approval, then approved in the desktop's settings; the row goes when the
    // user comes back to the app.
    loginItem.switchFails = false;
    // Waiting for approval counts as switched on, so unlike after a failure the box stays checked
    // while the row explains what is left to do.
    loginItem.stateAfterSwitch = LoginItemState::requiresApproval;
    find<QCheckBox>("launchAtLogin")->click();
    EXPECT_TRUE(find<QCheckBox>("launchAtLogin")->isChecked());
    EXPECT_EQ(find<QLabel>("loginItemMessage")->text(), SettingsViewModel::loginItemApprovalMessage);
    // Changes the state without telling the view, as a desktop's own settings would; the row can
    // only go once the view looks again.
    loginItem.current = LoginItemState::enabled;
    // The signal is sent by hand to act out leaving the app. Leaving must not clear the row; only
    // becoming active again does.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(shown("loginItemMessageRow"));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(shown("loginItemMessageRow"));
    EXPECT_TRUE(saved().launchAtLoginEnabled);
}

TEST_F(SettingsViewTest, TheStreakSentenceNamesSevenInTheEveningInTheUsersLocale)
{
    // One hour in three forms: 7 PM, 19 Uhr and 19:00. The en_US text has a narrow no-break space
    // (U+202F) before PM, so an ordinary space there would not match.
    const struct {
        const char* locale;
        QString hour;
    } rows[] = {
        {"en_US", QStringLiteral("7\u202FPM")},
        {"de_DE", QStringLiteral("19 Uhr")},
        {"en_GB", QStringLiteral("19:00")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        // The calendar is replaced before open(), so each row gets a new view built with its own
        // locale.
        calendar = test::settingsCalendar("Europe/Berlin", row.locale);
        open();
        EXPECT_EQ(find<QLabel>("streakNote")->text(),
            QStringLiteral("One quiet note at %1 on days your streak is still waiting for a session.").arg(row.hour));
    }
}

// Every text the three panes show in the states a user can reach here.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    // findChildren() goes down the whole tree and includes hidden widgets, so panes that are not
    // selected are read as well.
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        texts.append(button->text());
    }
    // Entries of a closed combo box are not labels or buttons, so they have to be read from the
    // box itself.
    for (const QComboBox* combo : root.findChildren<QComboBox*>()) {
        for (int index = 0; index < combo->count(); ++index) {
            texts.append(combo->itemText(index));
        }
    }
    return texts;
}

TEST_F(SettingsViewTest, NoTextNamesAnotherPlatformsPlaces)
{
    using A = NotificationAuthorization;
    SettingsView& settings = open();
    configure([](AppSettings& s) { s.breakRemindersEnabled = true; });
    // Word boundaries keep words that merely contain a name, such as "Machine", from matching
    // "Mac".
    const QRegularExpression foreign(QStringLiteral(
        "\\bMac\\b|macOS|\\bDock\\b|Applications folder|[Mm]enu bar|System Settings|Login Items|iPhone"));
    // Gathers the texts anew on each call, since messages change with the state set just before
    // it.
    const auto expectNoneForeign = [&] {
        for (const QString& text : shownTexts(settings)) {
            EXPECT_FALSE(foreign.match(text).hasMatch()) << text.toStdString();
        }
    };
    // Each message under the login switch: a failed write, an entry waiting for approval and
    // one that starts another copy.
    loginItem.switchFails = true;
    find<QCheckBox>("launchAtLogin")->click();
    expectNoneForeign();
    loginItem.switchFails = false;
    for (const LoginItemState state : {LoginItemState::requiresApproval, LoginItemState::notFound}) {
        loginItem.stateAfterSwitch = state;
        // Goes through the model because a click toggles: after the first state the box is already
        // checked, and a click would switch the entry off.
        model->setLaunchAtLogin(true);
        ASSERT_TRUE(shown("loginItemMessageRow"));
        expectNoneForeign();
    }
    for (const A status : {A::notDetermined, A::authorized, A::denied, A::unavailable}) {
        notifications.setStatus(status);
        expectNoneForeign();
    }
    // Tab captions belong to the tab bar and are not child labels or buttons, so shownTexts() does
    // not return them.
    for (int index = 0; index < settings.count(); ++index) {
        EXPECT_FALSE(foreign.match(settings.tabText(index)).hasMatch());
    }
}

} // namespace
} // namespace stelvane
