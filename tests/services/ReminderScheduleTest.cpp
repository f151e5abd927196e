/*
 * Runs ReminderSchedule on virtual time to check when reminders fire and what stays in storage. A
 * test adds requests with calendar triggers, advances the scheduler and compares the identifiers
 * and times the callback collected. A restart is played by destroying the schedule and building
 * another over the same defaults and clock, so reminders cross it through the stored JSON. Moving
 * the wall clock or swapping the calendar shows that due times are worked out again instead of
 * being counted down from when a reminder was added.
 */
#include "app/services/ReminderSchedule.h"
#include "app/foundation/Json.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace stelvane;
using namespace std::chrono_literals;

namespace {

// A named zone keeps the expected instants the same on every machine, and this one has the spring
// gap that the skipped-time row needs.
const QTimeZone berlin("Europe/Berlin");
// Copies from berlin, which is ready by then because namespace-scope objects of one file are
// initialised in the order they are defined.
const Calendar calendar(berlin, Qt::Monday, QLocale(QLocale::English, QLocale::UnitedStates));

// Turns Berlin wall-clock time into an absolute instant; in May, 09:00 here is 07:00 UTC.
Date local(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), berlin));
}

// Fills every field with something, the map included, so that comparing with pending() after a
// restart shows the whole content came through storage.
NotificationRequest reminder(const QString& identifier)
{
    return NotificationRequest{identifier,
        NotificationContent{QStringLiteral("Stelvane"), QStringLiteral("Sub"), QStringLiteral("Body"), identifier, true,
            QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}}};
}

// Owns what has to outlast a schedule: the clock, the storage and the log of firings. The callback
// captures this, so the fixture must not move and must be declared before the schedules made from
// it.
struct Fixture {
    VirtualScheduler scheduler{local(2024, 5, 10, 8, 0)};
    MemoryDefaults defaults;
    QList<std::pair<QString, Date>> fired;

    std::unique_ptr<ReminderSchedule> make()
    {
        // Logs the clock at the moment of the call, not the planned date, so a firing that is
        // early or late shows up in the comparison.
        return std::make_unique<ReminderSchedule>(scheduler, defaults, calendar,
            [this](const NotificationRequest& due) { fired.append({due.identifier, scheduler.now()}); });
    }
};

} // namespace

TEST(ReminderSchedule, NextFireDateFollowsTheLocalCalendar)
{
    const struct {
        const char* name;
        // Without a date the trigger repeats daily; with one it has a single chance.
        CalendarTrigger trigger;
        // The search is strictly later than this moment: asked at exactly 09:00, a 09:00 trigger
        // gives tomorrow. A reminder that has just fired is therefore not due again at the same
        // instant.
        Date after;
        // Empty once a dated trigger has passed. The skipped time is written in UTC because it has
        // no local form: 01:00 UTC is when Berlin jumps from 02:00 to 03:00.
        std::optional<Date> expected;
    } rows[] = {
        {"later today", {std::nullopt, 9, 0}, local(2024, 5, 10, 8, 59), local(2024, 5, 10, 9, 0)},
        {"exactly now goes to tomorrow", {std::nullopt, 9, 0}, local(2024, 5, 10, 9, 0), local(2024, 5, 11, 9, 0)},
        {"past today", {std::nullopt, 9, 0}, local(2024, 5, 10, 23, 30), local(2024, 5, 11, 9, 0)},
        // 02:30 does not exist on the spring-forward day: it fires when the gap ends, at 03:00.
        {"skipped time", {std::nullopt, 2, 30}, local(2024, 3, 30, 12, 0),
            Date::fromDateTime(QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC))},
        {"once ahead", {QDate(2024, 5, 12), 18, 5}, local(2024, 5, 10, 8, 0), local(2024, 5, 12, 18, 5)},
        {"once passed", {QDate(2024, 5, 9), 18, 5}, local(2024, 5, 10, 8, 0), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nextFireDate(row.trigger, row.after, calendar), row.expected);
    }
}

TEST(ReminderSchedule, DailyReminderFiresEveryDayAndSurvivesARestart)
{
    Fixture f;
    auto schedule = f.make();
    schedule->add(reminder(QStringLiteral("daily")), CalendarTrigger{std::nullopt, 9, 0});
    // From 08:00 on the 10th this ends at exactly 09:00 on the 11th, so the second firing falls on
    // the last instant of the advance and must be included.
    f.scheduler.advance(24h + 1h);
    EXPECT_EQ(f.fired,
        (QList<std::pair<QString, Date>>{
            {QStringLiteral("daily"), local(2024, 5, 10, 9, 0)},
            {QStringLiteral("daily"), local(2024, 5, 11, 9, 0)},
        }));

    // A new process reads the reminder back, content and all, and keeps firing it.
    schedule.reset();
    f.fired.clear();
    auto restarted = f.make();
    ASSERT_EQ(restarted->pending(), QList<NotificationRequest>{reminder(QStringLiteral("daily"))});
    // The clock still stands at the moment of the last firing. Reloading must plan the 12th and
    // not repeat the 11th.
    EXPECT_EQ(restarted->scheduledDate(QStringLiteral("daily")), local(2024, 5, 12, 9, 0));
    f.scheduler.advance(24h);
    EXPECT_EQ(f.fired.size(), 1);

    restarted->remove(QStringLiteral("daily"));
    f.scheduler.advance(48h);
    EXPECT_EQ(f.fired.size(), 1);
    // Removing the last reminder deletes the key instead of storing an empty array.
    EXPECT_FALSE(f.defaults.contains(ReminderSchedule::defaultsKey));
}

TEST(ReminderSchedule, OneOffReminderFiresOnceAndIsDroppedWhenItPassedWhileAway)
{
    Fixture f;
    auto schedule = f.make();
    schedule->add(reminder(QStringLiteral("once")), CalendarTrigger{QDate(2024, 5, 10), 18, 0});
    schedule->add(reminder(QStringLiteral("later")), CalendarTrigger{QDate(2024, 5, 11), 18, 0});
    // Ends at 20:00 on the 10th, past "once" and a day short of "later".
    f.scheduler.advance(12h);
    EXPECT_EQ(f.fired, (QList<std::pair<QString, Date>>{{QStringLiteral("once"), local(2024, 5, 10, 18, 0)}}));
    EXPECT_FALSE(schedule->scheduledDate(QStringLiteral("once")));

    // The app is closed over the time of "later" and comes back the day after.
    schedule.reset();
    f.scheduler.setWallClock(local(2024, 5, 12, 8, 0));
    auto restarted = f.make();
    EXPECT_TRUE(restarted->pending().isEmpty());
    // Long enough to show that the missed reminder is not delivered late either.
    f.scheduler.advance(72h);
    EXPECT_EQ(f.fired.size(), 1);
}

TEST(ReminderSchedule, FollowsTheWallClockWhenItIsSet)
{
    Fixture f;
    auto schedule = f.make();
    schedule->add(reminder(QStringLiteral("daily")), CalendarTrigger{std::nullopt, 9, 0});

    // Setting the clock back an hour makes the wait for 09:00 two hours instead of one. A
    // countdown fixed when the reminder was added would go off at 08:00.
    f.scheduler.setWallClock(local(2024, 5, 10, 7, 0));
    f.scheduler.advance(1h + 59min);
    EXPECT_TRUE(f.fired.isEmpty());
    f.scheduler.advance(1min);
    ASSERT_EQ(f.fired.size(), 1);
    EXPECT_EQ(f.fired.last().second, local(2024, 5, 10, 9, 0));

    // Forward past the next one, as after a night of suspend: it fires within minutes.
    f.scheduler.setWallClock(local(2024, 5, 11, 9, 30));
    // A wait of 24 hours begun at the last firing would still have almost a day to run, so firing
    // here takes a fresh look at the wall clock.
    f.scheduler.advance(5min);
    ASSERT_EQ(f.fired.size(), 2);
    EXPECT_EQ(schedule->scheduledDate(QStringLiteral("daily")), local(2024, 5, 12, 9, 0));
}

TEST(ReminderSchedule, UnreadableStoredRemindersAreDropped)
{
    Fixture f;
    f.defaults.setData(ReminderSchedule::defaultsKey, "not json");
    EXPECT_TRUE(f.make()->pending().isEmpty());
    EXPECT_FALSE(f.defaults.contains(ReminderSchedule::defaultsKey));

    // The shared part ends in a comma, so fields has to supply at least one more key; the closing
    // brace is added here.
    const auto entry = [](const char* fields) {
        return QByteArray(R"({"title":"Stelvane","subtitle":"","body":"","threadIdentifier":"","sound":false,)")
            + fields + '}';
    };
    // Hour 25 and 30 February make their entries invalid, and a repeated identifier loses to the
    // first one, so of four entries the 09:00 "good" remains.
    f.defaults.setData(ReminderSchedule::defaultsKey,
        '[' + entry(R"("identifier":"bad hour","hour":25,"minute":0)") + ','
            + entry(R"("identifier":"good","hour":9,"minute":0)") + ','
            + entry(R"("identifier":"good","hour":10,"minute":0)") + ','
            + entry(R"("identifier":"bad date","hour":9,"minute":0,"date":"2024-02-30")") + ']');
    const auto schedule = f.make();
    ASSERT_EQ(schedule->pending().size(), 1);
    EXPECT_EQ(schedule->scheduledDate(QStringLiteral("good")), local(2024, 5, 10, 9, 0));
    // Loading also writes the cleaned list back, so bad entries do not return at the next start.
    const auto stored = json::parseArray(*f.defaults.data(ReminderSchedule::defaultsKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1);
}

TEST(ReminderSchedule, ANewCalendarMovesRemindersToItsWallClock)
{
    Fixture f;
    auto schedule = f.make();
    schedule->add(reminder(QStringLiteral("daily")), CalendarTrigger{std::nullopt, 9, 0});
    schedule->add(reminder(QStringLiteral("once")), CalendarTrigger{QDate(2024, 5, 10), 17, 0});

    // 08:00 in Berlin is 18:00 in Auckland: today's 17:00 has passed there, 09:00 is tomorrow.
    const QTimeZone auckland("Pacific/Auckland");
    schedule->setCalendar(Calendar(auckland, Qt::Monday, QLocale(QLocale::English, QLocale::NewZealand)));
    EXPECT_EQ(schedule->pending(), QList<NotificationRequest>{reminder(QStringLiteral("daily"))});
    // 09:00 in Auckland on the 11th is 23:00 in Berlin on the 10th, 15 hours from now.
    const Date nine = Date::fromDateTime(QDateTime(QDate(2024, 5, 11), QTime(9, 0), auckland));
    EXPECT_EQ(schedule->scheduledDate(QStringLiteral("daily")), nine);
    const auto stored = json::parseArray(*f.defaults.data(ReminderSchedule::defaultsKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1);

    f.scheduler.advance(48h);
    ASSERT_FALSE(f.fired.isEmpty());
    // Two days hold more than one firing, so the first is compared. A timer left over from the
    // Berlin calendar would have come earlier, after one hour.
    EXPECT_EQ(f.fired.first(), std::pair(QStringLiteral("daily"), nine));
}
