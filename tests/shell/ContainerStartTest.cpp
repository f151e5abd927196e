/*
 * Runs a started container through its working life: start, snooze, finished sessions,
 * notification clicks, a new day, a change of zone and shutdown. The tests act on the container or
 * on a fake and read the outcome from the other side, in the shared snapshot, the shown
 * notifications, the opened windows or the widget reload count. Settings go in through calibrate()
 * before start(), which applies them. Asking for notification authorization is left for after
 * start() returns, so a test that needs the answer calls settle() first. Times are worked out from
 * the fixture's start, 21:26:40 on 8 March 2023 in Berlin.
 */
#include "app/engine/MacSessionManager.h"
#include "app/engine/SessionLifecycleCoordinator.h"
#include "app/engine/SharedStateController.h"
#include "app/engine/SnoozeController.h"
#include "app/foundation/DayChangeSource.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/services/AudioFeedbackProviding.h"
#include "app/services/NotificationManager.h"
#include "app/services/NotificationProviding.h"
#include "app/services/ReminderSchedule.h"
#include "app/storage/HistoryStore.h"
#include "tests/shell/ContainerFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

using test::calendarIn;
using test::settle;
using Notifications = test::FakePlatformServices::Notifications;

constexpr AudioDeviceId phones = 7;

// The container with a notification server and a window host that notes what it was asked to
// open.
class ContainerStartTest : public test::ContainerFixture {
protected:
    void SetUp() override
    {
        // Has to be in place before a test calls build(). The window host registers early too, so
        // requests land in `opened` at once and don't wait as pending.
        platform.notifications = Notifications::server;
        windows.registerAction([this](WindowID id) { opened.append(id); });
    }

    // Loads from the app group on each call, so it shows what was published there and not what the
    // container holds in memory.
    std::optional<SharedSnapshot> storedSnapshot() const { return SharedSnapshotStore(platform.appGroup).load(); }

    int summariesShown() const
    {
        // Summaries are told apart by their thread identifier, which keeps reminders and notices
        // out of the count.
        return int(std::ranges::count_if(platform.notificationCentre->shown, [](const auto& shown) {
            return shown.content.threadIdentifier == QStringLiteral("stelvane.sessionSummary");
        }));
    }

    QList<WindowID> opened;
};

TEST_F(ContainerStartTest, StartBringsTheServicesToLifeOnceAndASecondStartInstallsNothing)
{
    const auto container = build();
    calibrate(*container, [](AppSettings& s) {
        s.menuBarOnlyMode = true;
        s.appearanceMode = AppearanceMode::dark;
    });
    container->start();

    EXPECT_TRUE(container->didStart());
    // Menu-bar-only mode becomes the accessory policy, and the dark appearance an installed
    // palette. Both were set before start(), so they show that start() applies stored settings.
    EXPECT_EQ(app.policy, ActivationPolicy::accessory);
    EXPECT_TRUE(app.installedPalette.has_value());
    EXPECT_TRUE(container->lifecycle().isStarted());
    EXPECT_TRUE(container->dayChange().isStarted());
    EXPECT_TRUE(container->sharedState().didStart());
    EXPECT_TRUE(storedSnapshot().has_value());
    EXPECT_EQ(platform.widgetReloads, 1);
    // The authorization is asked after start has returned.
    EXPECT_NE(container->notifications().authorizationStatus(), NotificationAuthorization::authorized);
    settle();
    EXPECT_EQ(container->notifications().authorizationStatus(), NotificationAuthorization::authorized);

    // An autostart entry of an earlier build is brought up to date at start.
    EXPECT_GT(platform.loginRegistry.renewals, 0);

    // The counts are taken after the first start has settled, and compared after the second has
    // had the same chance to do deferred work. An equal pending count means no timer was scheduled
    // twice; equal listeners mean no subscription was doubled.
    const int listeners = platform.machine.listeners();
    const int loginReads = platform.loginRegistry.statusReads;
    const qsizetype pending = scheduler.pendingCount();
    const int policyChanges = app.policyChanges;
    const int paletteChanges = app.paletteChanges;
    container->start();
    settle();
    EXPECT_EQ(platform.machine.listeners(), listeners);
    EXPECT_EQ(platform.loginRegistry.statusReads, loginReads);
    EXPECT_EQ(scheduler.pendingCount(), pending);
    EXPECT_EQ(app.policyChanges, policyChanges);
    EXPECT_EQ(app.paletteChanges, paletteChanges);
    EXPECT_EQ(platform.widgetReloads, 1);
}

TEST_F(ContainerStartTest, MonitoringStartedDuringASnoozeEndsItWithoutTheResumeAction)
{
    const auto container = build();
    calibrate(*container);
    container->start();
    container->session().startMonitoring();
    holdLevel(2);
    container->snooze().snooze(SnoozeController::Duration::oneHour, scheduler.now());
    ASSERT_TRUE(container->snooze().snoozedUntil().has_value());
    ASSERT_TRUE(container->session().autoStartSuppressed());
    int resumeActions = 0;
    // Replaces the action that the snooze would run at its end with a counter, so a resume by the
    // timer can be told from the start made by hand below.
    container->snooze().setResumeMonitoring([&] { ++resumeActions; });

    // Stopped while snoozed, then started again.
    container->session().stopMonitoring();
    // Taken after the stop, so the one extra output counted below belongs to the new start alone.
    const int outputs = platform.outputsMade;
    container->session().startMonitoring();
    ASSERT_TRUE(container->session().isMonitoring());
    EXPECT_FALSE(container->snooze().snoozedUntil().has_value());
    EXPECT_FALSE(container->snooze().isWaiting());
    EXPECT_FALSE(container->session().autoStartSuppressed());
    EXPECT_FALSE(container->session().pauseReason().has_value());
    // The cue engine is made ready for the new session.
    EXPECT_EQ(platform.outputsMade, outputs + 1);

    // Two hours go well past the end of the one-hour snooze. A timer left behind by the cancelled
    // snooze would have fired by now and raised the count.
    scheduler.advanceSeconds(2 * 3600);
    EXPECT_EQ(resumeActions, 0);
}

TEST_F(ContainerStartTest, AFinishedSessionOpensTheSummaryPostsItOrShowsNothing)
{
    enum class Shown { window, notification, nothing };
    struct Row {
        bool active;
        bool summaries;
        bool notifications;
        bool authorized;
        Shown shown;
    };
    std::vector<Row> rows;
    for (const bool active : {true, false}) {
        for (const bool summaries : {true, false}) {
            for (const bool notifications : {true, false}) {
                for (const bool authorized : {true, false}) {
                    // The order of the cases is the rule. A window wins while the app is active
                    // and summaries are on; next comes a notification, if it is both enabled and
                    // authorized, even with summaries off; the window is then the fallback for an
                    // inactive app that can't notify. Inactive, summaries on, notifications on but
                    // denied gives the window; active, summaries off, notifications on and
                    // authorized gives the notification. Of the 16 rows, 7 open the window, 3
                    // notify and 6 show nothing.
                    const Shown shown = summaries && active ? Shown::window
                        : notifications && authorized       ? Shown::notification
                        : summaries                         ? Shown::window
                                                            : Shown::nothing;
                    rows.push_back({active, summaries, notifications, authorized, shown});
                }
            }
        }
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "active " << row.active << ", summaries " << row.summaries
                                        << ", notifications " << row.notifications << ", authorized "
                                        << row.authorized);
        opened.clear();
        platform.serverAuthorization
            = row.authorized ? NotificationAuthorization::authorized : NotificationAuthorization::denied;
        app.active = row.active;
        const auto container = build();
        calibrate(*container, [&](AppSettings& s) {
            s.showSessionSummaryOnStop = row.summaries;
            s.notificationsEnabled = row.notifications;
        });
        container->start();
        // The authorization arrives here. Without this turn the session would finish while the
        // answer is still unknown, and the rows expecting a notification could not rely on it.
        settle();

        const PostureSession session{.startDate = start.addingSeconds(-600), .endDate = start};
        // Called directly, with a session that isn't in the store, so each row tests the choice
        // alone. The path from a real stop is covered by the next test.
        container->handleSessionFinished(session);
        EXPECT_EQ(container->lastFinishedSessionID(), session.id);
        EXPECT_EQ(opened.contains(WindowID::summary), row.shown == Shown::window);
        EXPECT_EQ(summariesShown(), row.shown == Shown::notification ? 1 : 0);
    }
}

TEST_F(ContainerStartTest, ASessionOfAMinuteReachesTheSummaryThroughTheInstalledCallback)
{
    app.active = true;
    const auto container = build();
    calibrate(*container);
    container->start();
    container->session().startMonitoring();
    // 124 readings half a second apart, which takes the session two seconds past the minute.
    holdLevel(62);
    container->session().stopMonitoring();

    const auto sessions = container->historyStore().allSessions();
    ASSERT_TRUE(sessions.has_value());
    ASSERT_EQ(sessions->size(), 1);
    EXPECT_EQ(container->lastFinishedSessionID(), sessions->front().id);
    // The app is active, so the summary comes as a window. Nothing here calls
    // handleSessionFinished(), so the request shows that start() connected the session's end to
    // it.
    EXPECT_EQ(opened, QList<WindowID>{WindowID::summary});
}

// A click on a summary shows its session in History; a click on any other notification
// brings the main window forward on Today.
TEST_F(ContainerStartTest, AClickedNotificationOpensTheMainWindowWhereItPoints)
{
    const auto container = build();
    // With the summary window turned off, the finished session is posted as a notification whether
    // or not the app is active, which gives the test one to click.
    calibrate(*container, [](AppSettings& s) { s.showSessionSummaryOnStop = false; });
    container->start();
    settle();
    const PostureSession session{.startDate = start.addingSeconds(-600), .endDate = start};
    container->handleSessionFinished(session);
    settle();
    ASSERT_EQ(summariesShown(), 1);
    // Taken while the summary is the only notification shown. The two posted next follow it in
    // order, the disconnect notice at index 1 and the reminder at index 2.
    const quint32 summary = platform.notificationCentre->shown.last().id;
    container->notifications().postHeadphonesDisconnected();
    container->notifications().postPostureReminder(0.5, 90);
    const quint32 notice = platform.notificationCentre->shown[1].id;
    const quint32 nudge = platform.notificationCentre->shown[2].id;
    ASSERT_EQ(platform.notificationCentre->shown.size(), 3);

    const struct {
        const char* name;
        quint32 clicked;
        SidebarItem section;
    } rows[] = {
        {"the summary", summary, SidebarItem::history},
        {"the nudge", nudge, SidebarItem::today},
        {"the summary again", summary, SidebarItem::history},
        {"the disconnect notice", notice, SidebarItem::today},
    };
    // The order of the rows matters. The pending item signals only when it changes, so the rows
    // alternate between History and Today; two clicks in a row leading to the same section would
    // give a count of 0 for the second. The repeated summary also shows that a notification can be
    // clicked more than once.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        opened.clear();
        QSignalSpy pending(container.get(), &AppContainer::pendingSidebarItemChanged);
        Q_EMIT platform.notificationCentre->activated(row.clicked);
        settle();
        EXPECT_EQ(container->pendingSidebarItem(), row.section);
        EXPECT_EQ(pending.count(), 1);
        EXPECT_EQ(opened, QList<WindowID>{WindowID::main});
    }
    // The last click led to Today, yet the session chosen by the summary is still selected in
    // History.
    EXPECT_EQ(container->history().selection(), QSet<QUuid>{session.id});
}

TEST_F(ContainerStartTest, TheDayChangePublishesTheSnapshotWithNoSessionRunning)
{
    // 21:26 in Berlin; a session earlier this evening, half of it good.
    store->mainContext().insert(PostureSession{.startDate = start.addingSeconds(-3600),
        .endDate = start.addingSeconds(-3000),
        .goodPostureDuration = 300,
        .poorPostureDuration = 300});
    ASSERT_TRUE(store->mainContext().save().has_value());
    const auto container = build();
    container->start();
    // 300 of 600 seconds were good, which makes 50.
    ASSERT_EQ(storedSnapshot()->todayScore, 50);
    const int reloads = platform.widgetReloads;

    const Date midnight = *container->calendar().startOfDay(QDate(2023, 3, 9));
    // Midnight is 9200 s away, 2 h 33 min 20 s. Stopping one second short shows that nothing is
    // published early, and the next second brings exactly one reload.
    scheduler.advanceSeconds(midnight.secondsSince(scheduler.now()) - 1);
    EXPECT_EQ(storedSnapshot()->todayScore, 50);
    EXPECT_EQ(platform.widgetReloads, reloads);
    scheduler.advanceSeconds(1);
    // The evening's session now belongs to yesterday, so the new day starts at 0. No session is
    // running, so the day change alone caused this.
    EXPECT_EQ(storedSnapshot()->todayScore, 0);
    EXPECT_NEAR(storedSnapshot()->date.secondsSinceReference, midnight.secondsSinceReference, 1e-6);
    EXPECT_EQ(platform.widgetReloads, reloads + 1);
}

TEST_F(ContainerStartTest, AZoneChangeHandsTheNewCalendarToEveryHolderThenRefreshes)
{
    // The container starts out on the Berlin calendar; the builder passed here supplies the one it
    // takes up when the zone changes.
    const auto container = build({}, [] { return calendarIn("Asia/Tokyo"); });
    // The reminders are reached through the concrete manager. The cast is to a reference, so any
    // other kind of provider would throw here.
    auto& notifications = dynamic_cast<NotificationManager&>(container->notifications());
    ASSERT_NE(notifications.reminders(), nullptr);
    // A screen model registers as it is built.
    QObject screenModel;
    QList<QByteArray> held;
    // Registering doesn't call the holder back: the list checked below has a single entry, from
    // the zone change, and none for Berlin. A holder therefore has to take its first calendar some
    // other way.
    container->calendars().addHolder(&screenModel, [&](const Calendar& c) { held.append(c.timeZone().id()); });
    // This afternoon's session is yesterday's in the new zone.
    store->mainContext().insert(PostureSession{.startDate = start.addingSeconds(-6 * 3600),
        .endDate = start.addingSeconds(-6 * 3600 + 600),
        .goodPostureDuration = 300,
        .poorPostureDuration = 300});
    ASSERT_TRUE(store->mainContext().save().has_value());
    container->start();
    // Good and poor time are equal and the session is still today's in Berlin. The 0 expected
    // after the change can then only come from the new day boundary, as the session itself stays
    // the same.
    ASSERT_EQ(storedSnapshot()->todayScore, 50);

    // 21:26 in Berlin is 05:26 the next day in Tokyo; the session at 15:26 was at 23:26.
    Q_EMIT clockZone.timeZoneChanged();
    const QByteArray tokyo("Asia/Tokyo");
    EXPECT_EQ(container->calendar().timeZone().id(), tokyo);
    EXPECT_EQ(container->historyStore().calendar().timeZone().id(), tokyo);
    EXPECT_EQ(notifications.reminders()->calendar().timeZone().id(), tokyo);
    EXPECT_EQ(container->snooze().calendar().timeZone().id(), tokyo);
    EXPECT_EQ(held, QList<QByteArray>{tokyo});
    EXPECT_EQ(storedSnapshot()->todayScore, 0);
    // In Tokyo it is already 9 March, so the next day begins on the 10th. The Berlin calendar
    // would have put it at the start of the 9th.
    EXPECT_EQ(container->dayChange().nextDayStart(), calendarIn("Asia/Tokyo").startOfDay(QDate(2023, 3, 10)));
}

TEST_F(ContainerStartTest, ShutdownDuringASnoozeResumesSavesRestoresTheVolumeAndFinishesThePublisher)
{
    // Set before build(), together with the device at 0.8, which is the level the shutdown has to
    // bring back.
    platform.tones = true;
    platform.volume.devices[phones] = {QStringLiteral("bthp"), 0.8F};
    platform.volume.defaultDevice = phones;
    const auto container = build();
    calibrate(*container);
    container->start();
    settle();
    container->session().startMonitoring();
    holdLevel(5);
    container->snooze().snooze(SnoozeController::Duration::fifteenMinutes, scheduler.now());
    // A cue with the volume dip, caught with the volume lowered.
    container->audio().play(BeepSound::strong, 0.5, true);
    // Stops in the middle of the dip. The assertion makes sure the volume really is lowered;
    // without it, the restore checked below could pass with nothing to restore.
    scheduler.advanceSeconds(0.15);
    ASSERT_LT(platform.volume.volumeOf(phones), 0.8F);

    QStringList journal;
    QObject::connect(&container->session(), &MacSessionManager::pauseReasonChanged, [&] {
        // The signal also comes when a reason is set, so only its clearing counts as a resume.
        if (!container->session().pauseReason()) {
            journal.append(QStringLiteral("resumed"));
        }
    });
    QObject::connect(
        &container->historyStore(), &HistoryStore::revisionChanged, [&] { journal.append(QStringLiteral("saved")); });
    platform.volume.beforeWrite = [&](AudioDeviceId, float level) {
        // Only a write of exactly the original level is noted, so steps at other levels on the way
        // don't clutter the journal.
        if (level == 0.8F) {
            journal.append(QStringLiteral("volume restored"));
        }
    };
    platform.onWidgetReload = [&] { journal.append(QStringLiteral("widgets reloaded")); };

    container->shutdown();
    // The whole list is compared, so both the order and the number of steps are fixed: the pause
    // is lifted, the session saved, the volume put back, and the widgets reloaded last. Moving a
    // step in shutdown(), or running one twice, fails here.
    EXPECT_EQ(journal,
        (QStringList{QStringLiteral("resumed"), QStringLiteral("saved"), QStringLiteral("volume restored"),
            QStringLiteral("widgets reloaded")}));
    EXPECT_FLOAT_EQ(platform.volume.volumeOf(phones), 0.8F);
    EXPECT_FALSE(container->session().isMonitoring());
    EXPECT_FALSE(container->lifecycle().isStarted());
    // What is left in the app group says that monitoring is off, so a reader of the snapshot
    // doesn't take the ended session for a running one.
    EXPECT_FALSE(storedSnapshot()->isMonitoring);
    // Five seconds of readings and a snooze still leave one stored session: shutting down keeps
    // the running session.
    EXPECT_EQ(container->historyStore().allSessions()->size(), 1);

    // Nothing of the publisher outlives the shutdown.
    scheduler.advanceSeconds(120);
    // Two minutes of virtual time would let a timer left behind fire. The count stays at the one
    // reload made by the shutdown itself.
    EXPECT_EQ(journal.count(QStringLiteral("widgets reloaded")), 1);
}

} // namespace
} // namespace stelvane
