/*
 * Checks what a notification manager shows, replaces, closes, logs and schedules, with a fake
 * centre for the notification server and a virtual clock for time. A post passes the authorization
 * check and then, for nudges, a thirty-second throttle before it reaches the centre; reminders
 * wait on the scheduler and go out when due. Tests move time with advance and run deferred answers
 * with runDue. The centre's signals lead back through the manager to the delegate, which opens a
 * session or the app. Authorization has to be refreshed or requested before a post is shown.
 */
#include "app/services/NotificationManager.h"
#include "app/foundation/Calendar.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/model/PostureSession.h"
#include "app/services/NotificationDelegate.h"
#include "app/services/ReminderSchedule.h"
#include "tests/services/FakeNotificationCenter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QStringPrinter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace stelvane;
using namespace std::chrono_literals;
using stelvane::test::FakeNotificationCenter;

namespace {

// Zone, first weekday and locale are fixed, so dates and texts don't depend on the machine that
// runs the tests.
const QTimeZone berlin("Europe/Berlin");
const Calendar calendar(berlin, Qt::Monday, QLocale(QLocale::English, QLocale::UnitedStates));

Date local(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), berlin));
}

// Starts at 08:00 in Berlin on 10 May 2024, the base for the times worked out in the tests. The
// order of the members matters: the manager takes the centre and the references to scheduler and
// defaults, so it is built last and destroyed first. It owns the centre, and the raw pointer is
// kept only to script and inspect it.
struct Fixture {
    VirtualScheduler scheduler{local(2024, 5, 10, 8, 0)};
    MemoryDefaults defaults;
    FakeNotificationCenter* center = new FakeNotificationCenter;
    NotificationManager manager{std::unique_ptr<NotificationCenter>(center), scheduler, defaults, calendar};

    // The manager starts as notDetermined; passing false leaves it so, for tests that script the
    // centre's status before the first read.
    explicit Fixture(bool authorize = true)
    {
        if (authorize) {
            manager.refreshAuthorization();
        }
    }
    QStringList shownIdentifiers() const
    {
        QStringList threads;
        for (const auto& shown : center->shown) {
            threads.append(shown.content.threadIdentifier);
        }
        return threads;
    }
};

} // namespace

TEST(NotificationManager, EachNudgeKindIsThrottledForThirtySeconds)
{
    Fixture f;
    f.manager.postPostureReminder(0.5, 10);
    f.manager.postBreakReminder(0, 10); // another kind is not held off
    f.scheduler.advanceSeconds(29);
    f.manager.postPostureReminder(0.5, 10);
    f.manager.postBreakReminder(0, 10);
    EXPECT_EQ(f.center->shown.size(), 2);

    // At exactly 30 seconds the nudge passes again; the two refused at 29 did not restart the
    // wait.
    f.scheduler.advanceSeconds(1);
    f.manager.postPostureReminder(0.5, 10);
    ASSERT_EQ(f.center->shown.size(), 3);
    // Same identifier: the new nudge replaces the one still showing.
    EXPECT_EQ(f.center->shown[2].replaces, f.center->shown[0].id);

    // Setting the wall clock back does not hold nudges off.
    f.scheduler.setWallClock(f.scheduler.now().addingSeconds(-3600));
    // By the wall clock this is still almost an hour before the last nudge, so the throttle has to
    // go by elapsed time: 30 seconds have passed and the fourth goes out.
    f.scheduler.advanceSeconds(30);
    f.manager.postPostureReminder(0.5, 10);
    EXPECT_EQ(f.center->shown.size(), 4);
}

TEST(NotificationManager, WithoutAuthorizationNothingIsShownAndTheThrottleIsUntouched)
{
    Fixture f(false);
    f.center->status = NotificationAuthorization::unavailable;
    f.manager.refreshAuthorization();
    {
        test::LogCapture log;
        f.manager.postPostureReminder(0.5, 10);
        f.manager.postHeadphonesDisconnected();
        EXPECT_EQ(log.messages(),
            (QStringList{QStringLiteral("Skipped reminder: not authorized (unavailable)"),
                QStringLiteral("Skipped notification: not authorized (unavailable)")}));
    }
    EXPECT_TRUE(f.center->shown.isEmpty());

    // The first nudge once a server is there is not throttled by the skipped one.
    f.center->status = NotificationAuthorization::authorized;
    bool granted = false;
    f.manager.requestAuthorization([&](bool answer) { granted = answer; });
    f.scheduler.runDue();
    EXPECT_TRUE(granted);
    f.manager.postPostureReminder(0.5, 10);
    EXPECT_EQ(f.center->shown.size(), 1);
}

TEST(NotificationManager, WithoutAServerEachSkipIsLoggedOnceForEachStatus)
{
    const QByteArray category("global.orrowin.stelvane.mac.notifications");
    Fixture f(false);
    f.center->status = NotificationAuthorization::unavailable;
    test::LogCapture log;
    // The rounds are 30 seconds apart, so the throttle can't be what silences these posts. One
    // call makes 15 skipped posts, yet adds at most two lines, as the posture and break nudges
    // share the reminder line.
    const auto skipNudges = [&f] {
        for (int i = 0; i < 5; ++i) {
            f.manager.postPostureReminder(0.5, 90);
            f.manager.postBreakReminder(i, 600);
            f.manager.postHeadphonesDisconnected();
            f.scheduler.advanceSeconds(30);
        }
    };
    f.manager.refreshAuthorization();
    skipNudges();
    f.manager.refreshAuthorization(); // no news
    skipNudges();
    const QStringList once{QStringLiteral("Notification authorization: unavailable"),
        QStringLiteral("Skipped reminder: not authorized (unavailable)"),
        QStringLiteral("Skipped notification: not authorized (unavailable)")};
    EXPECT_EQ(log.messagesIn(category, QtInfoMsg), once);
    EXPECT_EQ(log.messages(), once);

    // A server that comes and goes again is a change each way, after which a skip is news again.
    for (const auto status : {NotificationAuthorization::authorized, NotificationAuthorization::unavailable}) {
        f.center->status = status;
        f.manager.refreshAuthorization();
    }
    skipNudges();
    // Seven lines in all: three from before, one for authorized, then unavailable and its two
    // skips again.
    EXPECT_EQ(log.messagesIn(category, QtInfoMsg),
        once + QStringList{QStringLiteral("Notification authorization: authorized")} + once);
}

TEST(NotificationManager, EveryNotificationCarriesItsIdentifiersSoundAndTitle)
{
    Fixture f;
    const PostureSession session{
        .id = QUuid::fromString(QStringLiteral("{6f1c2a9e-0b7d-4e8a-9a51-3c2e7b9d0f14}")),
        .goodPostureDuration = 600,
    };
    f.manager.postPostureReminder(std::nullopt, 0);
    f.manager.postBreakReminder(1, 0);
    f.manager.postHeadphonesDisconnected();
    f.manager.postSessionSummary(session);
    f.manager.postUpdateInstallFailed(QStringLiteral("2.1"));
    ASSERT_EQ(f.center->shown.size(), 5);
    EXPECT_EQ(f.shownIdentifiers(),
        (QStringList{QStringLiteral("stelvane.postureReminder"), QStringLiteral("stelvane.breakReminder"),
            QStringLiteral("stelvane.headphonesDisconnected"), QStringLiteral("stelvane.sessionSummary"),
            QStringLiteral("stelvane.updateInstallFailed")}));
    for (const auto& shown : f.center->shown) {
        EXPECT_EQ(shown.content.title, QStringLiteral("Stelvane"));
        EXPECT_EQ(shown.content.sound, shown.content.threadIdentifier == u"stelvane.headphonesDisconnected");
    }
    EXPECT_EQ(f.center->shown[2].content.subtitle, QStringLiteral("Session ended"));
    // The id was given in lower case with braces and is stored in upper case without them, the
    // form the delegate's rows use below.
    EXPECT_EQ(f.center->shown[3].content.userInfo,
        (QVariantMap{{QStringLiteral("stelvane.sessionID"), QStringLiteral("6F1C2A9E-0B7D-4E8A-9A51-3C2E7B9D0F14")}}));
    EXPECT_EQ(f.center->shown[4].content.subtitle, QStringLiteral("Stelvane 2.1 is ready"));
    EXPECT_EQ(f.center->shown[4].content.body,
        QStringLiteral("It couldn't install by itself. Open Stelvane and choose Download & Install."));

    // Each session's summary is its own notification; re-posting one replaces it.
    const PostureSession other{.goodPostureDuration = 600};
    f.manager.postSessionSummary(other);
    f.manager.postSessionSummary(session);
    // A replaces of 0 marks a new notification. The sixth has another session's id and stands
    // alone; the seventh repeats the first session and names the fourth's id.
    EXPECT_EQ(f.center->shown[5].replaces, 0U);
    EXPECT_EQ(f.center->shown[6].replaces, f.center->shown[3].id);
}

TEST(NotificationManager, ClickOnASummaryOpensItsSessionAndOnAnyOtherOfOursOpensTheApp)
{
    Fixture f;
    QList<QUuid> opened;
    int appOpened = 0;
    f.manager.installDelegate([&](const QUuid& id) { opened.append(id); }, [&] { ++appOpened; });
    const PostureSession session{.goodPostureDuration = 600};
    f.manager.postPostureReminder(0.5, 10);
    f.manager.postSessionSummary(session);
    const quint32 nudgeId = f.center->shown[0].id;
    const quint32 summaryId = f.center->shown[1].id;

    Q_EMIT f.center->activated(summaryId + 100); // never shown by us
    EXPECT_EQ(appOpened, 0);
    Q_EMIT f.center->activated(nudgeId);
    EXPECT_EQ(appOpened, 1);
    EXPECT_TRUE(opened.isEmpty());
    Q_EMIT f.center->activated(summaryId);
    EXPECT_EQ(opened, QList<QUuid>{session.id});
    EXPECT_EQ(appOpened, 1);

    // Once the server closed it, or another server took over, the id means nothing.
    Q_EMIT f.center->closed(summaryId);
    Q_EMIT f.center->activated(summaryId);
    // A fresh summary would open its session again, but the change of server drops its id, and
    // also that of the nudge, which was never closed.
    f.manager.postSessionSummary(session);
    Q_EMIT f.center->serverChanged();
    Q_EMIT f.center->activated(f.center->shown.last().id);
    Q_EMIT f.center->activated(nudgeId);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(appOpened, 1);
}

// Only a string that reads as a UUID names a session; whatever else a notification carries,
// its click opens the app.
TEST(NotificationDelegate, OpensTheNamedSessionOrElseTheApp)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6F1C2A9E-0B7D-4E8A-9A51-3C2E7B9D0F14"));
    const QString key = NotificationDelegate::sessionIdKey;
    struct Row {
        const char* name;
        QVariantMap userInfo;
        std::optional<QUuid> session;
    };
    // A nil UUID is well formed and counts as a session, so an isNull test alone can't tell it
    // from text that fails to parse. A QVariant holding a QUuid could be converted to a string, so
    // the type has to be checked before the text.
    const Row rows[] = {
        {"a session", {{key, QStringLiteral("6F1C2A9E-0B7D-4E8A-9A51-3C2E7B9D0F14")}}, id},
        {"the nil session", {{key, QStringLiteral("00000000-0000-0000-0000-000000000000")}}, QUuid()},
        {"nothing", {}, std::nullopt},
        {"not a UUID", {{key, QStringLiteral("yesterday")}}, std::nullopt},
        {"not a string", {{key, QVariant::fromValue(id)}}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<QUuid> opened;
        int appOpened = 0;
        const NotificationDelegate delegate([&](const QUuid& session) { opened = session; }, [&] { ++appOpened; });
        delegate.didReceiveResponse(row.userInfo);
        EXPECT_EQ(opened, row.session);
        EXPECT_EQ(appOpened, row.session ? 0 : 1);
    }
}

TEST(NotificationManager, DailyReminderIsClampedAndReplacedAndNeedsAuthorization)
{
    Fixture f;
    const QString daily = QStringLiteral("stelvane.dailyReminder");
    // Hour and minute are clamped separately: 24:75 becomes 23:59, still ahead today. With -1 the
    // hour becomes 0, and as 00:00 has passed by 08:00, the date moves to 11 May.
    f.manager.scheduleDailyReminder(24, 75);
    EXPECT_EQ(f.manager.reminders()->scheduledDate(daily), local(2024, 5, 10, 23, 59));
    f.manager.scheduleDailyReminder(-1, 0);
    EXPECT_EQ(f.manager.reminders()->scheduledDate(daily), local(2024, 5, 11, 0, 0));
    ASSERT_EQ(f.manager.reminders()->pending().size(), 1);

    // 08:00 plus 16 hours is midnight on 11 May, the very minute the reminder is due.
    f.scheduler.advance(16h);
    ASSERT_EQ(f.center->shown.size(), 1);
    const NotificationContent& shown = f.center->shown[0].content;
    EXPECT_EQ(shown.subtitle, QStringLiteral("Ready to sit tall?"));
    EXPECT_TRUE(shown.sound);
    EXPECT_TRUE(shown.threadIdentifier.isEmpty());

    // Rescheduling without authorization only removes the pending one and closes the shown one.
    f.center->status = NotificationAuthorization::unavailable;
    f.manager.refreshAuthorization();
    f.manager.scheduleDailyReminder(9, 0);
    EXPECT_TRUE(f.manager.reminders()->pending().isEmpty());
    EXPECT_EQ(f.center->closedIds, QList<quint32>{f.center->shown[0].id});
}

TEST(NotificationManager, StreakReminderFiresOnceAtItsMinuteAndNoDateCancelsIt)
{
    Fixture f;
    // The 42 seconds are cut off, so the reminder falls on 19:30:00.
    f.manager.scheduleStreakReminder(local(2024, 5, 10, 19, 30).addingSeconds(42), 7);
    EXPECT_EQ(
        f.manager.reminders()->scheduledDate(QStringLiteral("stelvane.streakReminder")), local(2024, 5, 10, 19, 30));
    // Two days take in two evenings at 19:30; a single notification shows that this reminder does
    // not repeat.
    f.scheduler.advance(48h);
    ASSERT_EQ(f.center->shown.size(), 1);
    EXPECT_EQ(f.center->shown[0].content.body, QStringLiteral("A short session today keeps your 7-day streak going."));
    EXPECT_FALSE(f.center->shown[0].content.sound);

    f.manager.scheduleStreakReminder(local(2024, 5, 13, 19, 30), 8);
    f.manager.scheduleStreakReminder(std::nullopt, 8);
    EXPECT_TRUE(f.manager.reminders()->pending().isEmpty());
    f.scheduler.advance(72h);
    EXPECT_EQ(f.center->shown.size(), 1);
}

TEST(NotificationManager, WithoutACentreEverythingIsUnavailable)
{
    VirtualScheduler scheduler;
    MemoryDefaults defaults;
    // A null centre is allowed: posts, schedules and settings calls become no-ops, and no reminder
    // schedule exists, so nothing is saved to the defaults.
    NotificationManager manager(nullptr, scheduler, defaults, calendar);
    EXPECT_EQ(manager.authorizationStatus(), NotificationAuthorization::unavailable);
    std::optional<bool> granted;
    manager.requestAuthorization([&](bool answer) { granted = answer; });
    // An optional tests false while empty, so this means not answered yet; the comparison after
    // runDue needs a real false inside it.
    EXPECT_FALSE(granted); // answered later, as with a centre
    scheduler.runDue();
    EXPECT_EQ(granted, false);
    EXPECT_FALSE(manager.isAuthorized());
    manager.scheduleDailyReminder(9, 0);
    manager.postHeadphonesDisconnected();
    manager.openNotificationSettings();
    EXPECT_FALSE(manager.canOpenNotificationSettings());
    EXPECT_EQ(manager.reminders(), nullptr);
    EXPECT_FALSE(defaults.contains(ReminderSchedule::defaultsKey));
}

TEST(NotificationManager, TheSettingsCanBeOpenedOnlyWhereTheCentreKnowsAProgram)
{
    Fixture f(false);
    EXPECT_TRUE(f.manager.canOpenNotificationSettings());
    // The centre is asked at each call, so the answer changes without a refresh or a signal, and
    // authorization plays no part.
    f.center->hasSettingsProgram = false;
    EXPECT_FALSE(f.manager.canOpenNotificationSettings());
}

TEST(NotificationManager, StatusChangesAreAnnouncedAndFailuresOnlyLogged)
{
    Fixture f(false);
    QSignalSpy changed(&f.manager, &NotificationProviding::authorizationStatusChanged);
    EXPECT_EQ(f.manager.authorizationStatus(), NotificationAuthorization::notDetermined);
    f.manager.refreshAuthorization();
    f.manager.refreshAuthorization();
    EXPECT_EQ(changed.count(), 1);

    test::LogCapture log;
    // A request error doesn't settle the answer: it is logged, and granted still comes back true,
    // in line with the authorized status.
    f.center->requestError = QStringLiteral("no server to start");
    f.center->notifyError = QStringLiteral("server gone");
    std::optional<bool> granted;
    f.manager.requestAuthorization([&](bool answer) { granted = answer; });
    f.manager.postHeadphonesDisconnected();
    EXPECT_FALSE(granted); // never from inside the call
    f.scheduler.runDue();
    EXPECT_EQ(granted, true);
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Notification authorization request failed: no server to start")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Failed to post notification: server gone")));
}

TEST(NotificationManager, RemindersKeepTheirWallClockTimeWhenTheZoneChanges)
{
    Fixture f;
    const QString daily = QStringLiteral("stelvane.dailyReminder");
    const QTimeZone newYork("America/New_York");
    const auto newYorkTime = [&](int day, int hour) {
        return Date::fromDateTime(QDateTime(QDate(2024, 5, day), QTime(hour, 0), newYork));
    };
    f.manager.scheduleDailyReminder(9, 0);
    EXPECT_EQ(f.manager.reminders()->scheduledDate(daily), local(2024, 5, 10, 9, 0));

    // 08:00 in Berlin is 02:00 in New York: the reminder moves to 09:00 there, 15:00 in Berlin.
    f.manager.setCalendar(Calendar(newYork, Qt::Sunday, QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_EQ(f.manager.reminders()->scheduledDate(daily), newYorkTime(10, 9));
    // 14:59 in Berlin, one minute short of the moved reminder; the old 09:00 has passed without a
    // notification.
    f.scheduler.advance(6h + 59min);
    EXPECT_TRUE(f.center->shown.isEmpty());
    f.scheduler.advance(1min);
    ASSERT_EQ(f.center->shown.size(), 1);
    EXPECT_EQ(f.manager.reminders()->scheduledDate(daily), newYorkTime(11, 9));
    EXPECT_TRUE(f.defaults.contains(ReminderSchedule::defaultsKey));
}

// While the centre holds its answer, the id of the notification is not known yet, so a second post
// or a close under the same identifier has to queue. Each row acts in that gap and lists what must
// follow once the answers are released: the first notification gets id 1, and a replaces of 0
// means a new one.
TEST(NotificationManager, RequestsUnderOneIdentifierWaitForTheServersAnswer)
{
    const struct {
        const char* name;
        std::function<void(Fixture&)> act;
        QList<quint32> replaces; // of each notification shown, in order
        QList<quint32> closed;
    } rows[] = {
        {"second post replaces the first",
            [](Fixture& f) {
                f.manager.postHeadphonesDisconnected();
                // Queued until the first answer, then sent with replaces 1.
                f.manager.postHeadphonesDisconnected();
            },
            {0, 1}, {}},
        {"cancel while the answer is pending",
            [](Fixture& f) {
                f.manager.scheduleDailyReminder(9, 0);
                f.scheduler.advance(1h);
                // The reminder went out at 09:00 but has no id so far; the cancel is remembered
                // and closes id 1 later.
                f.manager.cancelDailyReminder();
            },
            {0}, {1}},
        {"rescheduled while the answer is pending",
            [](Fixture& f) {
                f.manager.scheduleDailyReminder(9, 0);
                f.scheduler.advance(1h);
                f.manager.scheduleDailyReminder(9, 1);
                // The 09:01 reminder comes due while the first is still unanswered. Afterwards id
                // 1 is closed and the new one replaces nothing.
                f.scheduler.advance(1min);
            },
            {0, 0}, {1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        // Has to be set before the row acts, or the first post would be answered at once and the
        // gap would not exist.
        f.center->holdAnswers = true;
        row.act(f);
        EXPECT_EQ(f.center->shown.size(), 1); // nothing more before the first answer
        f.center->releaseAnswers();
        QList<quint32> replaces;
        for (const auto& shown : f.center->shown) {
            replaces.append(shown.replaces);
        }
        EXPECT_EQ(replaces, row.replaces);
        EXPECT_EQ(f.center->closedIds, row.closed);

        // Nothing is left waiting, and a closed notification is not replaced: the next daily
        // reminder goes straight out as a new one.
        f.center->holdAnswers = false;
        const auto before = f.center->shown.size();
        f.manager.scheduleDailyReminder(10, 0);
        // Each row is between 08:00 and 09:01 here, so 24 hours take in 10:00 just once; a
        // leftover 09:01 reminder would add a second.
        f.scheduler.advance(24h);
        ASSERT_EQ(f.center->shown.size(), before + 1);
        EXPECT_EQ(f.center->shown.last().replaces, 0U);
    }
}
