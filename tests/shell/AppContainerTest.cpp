/*
 * Checks what an AppContainer does while it is being built and what it leaves for start(), using
 * the fixture's fakes and virtual time. Whatever construction depends on, such as sign-in, the
 * notification mode or a stored volume record, is set before build(), since setting it later would
 * miss the constructor. Tests that expect queued work to have finished advance the scheduler or
 * process events between build() and the expectations. The fakes, the defaults and the store
 * belong to the fixture, so they keep their state when a test builds several containers in a loop.
 */
#include "app/shell/AppContainer.h"
#include "app/engine/MacSessionManager.h"
#include "app/engine/SessionLifecycleCoordinator.h"
#include "app/engine/SharedStateController.h"
#include "app/engine/SnoozeController.h"
#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/DayChangeSource.h"
#include "app/foundation/Json.h"
#include "app/services/LoginItemControlling.h"
#include "app/services/MotionProviding.h"
#include "app/services/NotificationManager.h"
#include "app/services/NotificationProviding.h"
#include "app/services/ReminderSchedule.h"
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/Relauncher.h"
#include "app/storage/AccountService.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelStore.h"
#include "app/storage/SyncMonitor.h"
#include "app/ui_kit/KitEnvironment.h"
#include "tests/shell/ContainerFixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The key of the device in the fake volume's map. The stored record doesn't hold it: a record
// names its device by uid, so "bthp" has to match on both sides for the restore to find the
// device.
constexpr AudioDeviceId phones = 7;

class AppContainerTest : public test::ContainerFixture {
protected:
    // A volume record as a run killed in the middle of a dip leaves it: the device at 28 %,
    // to go back to 80 %.
    void leaveDippedRecord()
    {
        // `level` is the volume to return to and `leftAt` the one the dip had reached; the fake
        // device is given the same 0.28 so that record and device agree. Call this before build(),
        // because construction is what looks for the record.
        const QJsonArray records{
            QJsonObject{{QStringLiteral("uid"), QStringLiteral("bthp")}, {QStringLiteral("level"), 0.8},
                {QStringLiteral("leftAt"), 0.28}, {QStringLiteral("date"), start.secondsSinceReference}}};
        defaults.setData(QStringLiteral("audio.pendingVolumeRestores"), json::serialize(records));
        platform.volume.devices[phones] = {QStringLiteral("bthp"), 0.28F};
        platform.volume.defaultDevice = phones;
    }
};

TEST_F(AppContainerTest, BuildsCompleteWithoutANotificationServerAndStartsNothing)
{
    using Notifications = test::FakePlatformServices::Notifications;
    // A container lives for one pass and is gone before the next is built, while the platform is
    // shared by both. The zero counts at the end therefore hold for both modes together: a widget
    // reload in the first pass would still show in the second.
    for (const auto notifications : {Notifications::noCentre, Notifications::noServer}) {
        SCOPED_TRACE(static_cast<int>(notifications));
        platform.notifications = notifications;
        platform.loginRegistry.currentStatus = 1;
        const auto container = build();
        scheduler.advanceSeconds(1);

        // The flag shows that the completion runs even with nobody to ask. A caller waiting for
        // the answer would otherwise hang, and the status alone would not reveal that.
        bool refreshed = false;
        container->notifications().refreshAuthorization([&] { refreshed = true; });
        scheduler.advanceSeconds(1);
        EXPECT_TRUE(refreshed);
        EXPECT_EQ(container->notifications().authorizationStatus(), NotificationAuthorization::unavailable);

        // Built over the one store and the platform's pieces, and refreshed where the order says.
        EXPECT_EQ(container->loginItem().state(), LoginItemState::enabled);
        EXPECT_EQ(platform.secureStoreServices.last(), QStringLiteral("global.orrowin.stelvane.mac.account"));
        // One kit environment, its reduce-motion switch following the desktop.
        EXPECT_EQ(platform.reduceMotion, &container->kit().reduceMotion());
        EXPECT_TRUE(container->kit().symbols().contains(QStringLiteral("figure.seated.side")));

        // Nothing runs yet: that is the start's job.
        EXPECT_FALSE(container->motion().isRunning());
        EXPECT_FALSE(container->session().isMonitoring());
        EXPECT_FALSE(container->lifecycle().isStarted());
        EXPECT_FALSE(container->sharedState().didStart());
        EXPECT_EQ(platform.appGroup->contains(QStringLiteral("stelvane.shared.snapshot")), false);
        EXPECT_EQ(platform.widgetReloads, 0);
        EXPECT_EQ(platform.machine.listeners(), 0);
        EXPECT_FALSE(container->isUsingTemporaryStore());
    }
}

TEST_F(AppContainerTest, WithoutSignInAStartAsksTheKeyringNothing)
{
    // Even a read starts the keyring and may raise its unlock prompt at every login.
    const auto container = build();
    // Unlike the next test, this one leaves sign-in unset and does call start(). The empty call
    // list thus covers construction, start and the minute after it.
    container->start();
    QCoreApplication::processEvents();
    scheduler.advanceSeconds(60);

    EXPECT_EQ(platform.keychainCalls, QStringList{});
    EXPECT_FALSE(container->account().isLoading());
    EXPECT_FALSE(container->account().profile().has_value());
}

TEST_F(AppContainerTest, AKeyringThatNeverAnswersLeavesTheAccountLoading)
{
    // Has to be set before build(): start() is not called here, so the single read comes from the
    // construction. A minute later it is still the only call, which means an unanswered read is
    // neither repeated nor given up within that time.
    platform.signInAvailable = true;
    const auto container = build();
    QCoreApplication::processEvents();
    scheduler.advanceSeconds(60);

    EXPECT_EQ(platform.keychainCalls, QStringList{QStringLiteral("read ") + AccountService::profileKey});
    EXPECT_TRUE(container->account().isLoading());
    EXPECT_FALSE(container->account().profile().has_value());
    // The rest of the container is usable meanwhile.
    EXPECT_EQ(container->sync().status(), SyncStatus::off);
    EXPECT_EQ(container->historyStore().dailySummaries().size(), 0);
}

TEST_F(AppContainerTest, TheSyncMonitorFollowsTheCloudOpenFlag)
{
    const struct {
        StoreFacts facts;
        bool active;
        SyncStatus status;
    } rows[] = {
        {{.isCloudOpen = true, .isCloudEntitled = true}, true, SyncStatus::syncing},
        {{.cloudFellBack = true, .isCloudEntitled = true}, false, SyncStatus::off},
        {{.isTemporary = true}, false, SyncStatus::off},
        {{}, false, SyncStatus::off},
    };
    // The open flag decides, not the entitlement: the second row is entitled but fell back, and
    // its monitor is inactive and off. An open cloud store reads as syncing straight after
    // construction, without start().
    for (const auto& row : rows) {
        const auto container = build(row.facts);
        EXPECT_EQ(container->sync().isActive(), row.active);
        EXPECT_EQ(container->sync().status(), row.status);
        EXPECT_EQ(container->storeFacts(), row.facts);
        EXPECT_EQ(container->isUsingTemporaryStore(), row.facts.isTemporary);
    }
}

TEST_F(AppContainerTest, ObservedPropertiesNotifyOnlyOnAChange)
{
    const auto container = build();
    QSignalSpy sessionSpy(container.get(), &AppContainer::lastFinishedSessionIDChanged);
    QSignalSpy sidebarSpy(container.get(), &AppContainer::pendingSidebarItemChanged);
    const QUuid id = QUuid::createUuid();

    // Setting the id notifies, the same id again doesn't, clearing it notifies, and clearing it
    // twice doesn't: two signals from four calls. The sidebar item below goes history, history,
    // today, none, so its repeated value drops out and three signals remain.
    container->setLastFinishedSessionID(id);
    container->setLastFinishedSessionID(id);
    container->setLastFinishedSessionID(std::nullopt);
    container->setLastFinishedSessionID(std::nullopt);
    EXPECT_EQ(sessionSpy.count(), 2);

    container->setPendingSidebarItem(SidebarItem::history);
    container->setPendingSidebarItem(SidebarItem::history);
    container->setPendingSidebarItem(SidebarItem::today);
    container->setPendingSidebarItem(std::nullopt);
    EXPECT_EQ(sidebarSpy.count(), 3);
}

TEST_F(AppContainerTest, TheLastFinishedSessionIsReadFromTheStoreEachTime)
{
    const auto container = build();
    PostureSession session{.startDate = Date{start.secondsSinceReference - 600}, .endDate = start};
    // The session is not in the store yet, so the id is accepted while the lookup comes back
    // empty. Setting an id doesn't check that its session exists.
    container->setLastFinishedSessionID(session.id);
    EXPECT_FALSE(container->lastFinishedSession().has_value());

    store->mainContext().insert(session);
    ASSERT_TRUE(store->mainContext().save());
    ASSERT_TRUE(container->lastFinishedSession().has_value());
    EXPECT_EQ(container->lastFinishedSession()->id, session.id);

    // Deleting the history leaves the id in place. Code that holds the id has to be ready for
    // lastFinishedSession() to be empty.
    container->historyStore().deleteAll();
    EXPECT_FALSE(container->lastFinishedSession().has_value());
    EXPECT_EQ(container->lastFinishedSessionID(), session.id);
}

TEST_F(AppContainerTest, ConstructionPutsBackAVolumeLeftDippedByACrash)
{
    leaveDippedRecord();
    const auto container = build();
    scheduler.advanceSeconds(1);

    EXPECT_FLOAT_EQ(platform.volume.volumeOf(phones), 0.8F);
    EXPECT_FALSE(defaults.contains(QStringLiteral("audio.pendingVolumeRestores")));
}

TEST_F(AppContainerTest, AVolumeRecordWaitsForTheSoundServer)
{
    leaveDippedRecord();
    // The device is known but absent, so the restore can't be carried out and the record has to
    // survive. Dropping it here would leave the device at 28 % for good.
    platform.volume.devices[phones].present = false;
    const auto container = build();
    scheduler.advanceSeconds(1);
    EXPECT_TRUE(defaults.contains(QStringLiteral("audio.pendingVolumeRestores")));

    platform.volume.devices[phones].present = true;
    // The connection of the sound server is what triggers another try; setting `present` alone
    // tells the container nothing. The record goes once the volume is back at 0.8.
    platform.soundServerConnects();
    scheduler.advanceSeconds(1);
    EXPECT_FLOAT_EQ(platform.volume.volumeOf(phones), 0.8F);
    EXPECT_FALSE(defaults.contains(QStringLiteral("audio.pendingVolumeRestores")));
}

TEST_F(AppContainerTest, OutsideAddressesGoThroughTheOneOpener)
{
    const auto container = build();
    EXPECT_TRUE(container->urlOpener().open(QUrl(QStringLiteral("https://orrowin.global/products/stelvane/help/"))));
    // A local file is refused with false and doesn't reach the platform, as the list of opened
    // addresses below confirms: it holds the https address alone.
    EXPECT_FALSE(container->urlOpener().open(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_EQ(platform.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://orrowin.global/products/stelvane/help/"))});
}

} // namespace
} // namespace stelvane
