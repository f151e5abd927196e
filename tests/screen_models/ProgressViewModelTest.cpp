/*
 * Checks how stored sessions become streaks, goals, levels, badges and celebrations, and when the
 * streak reminder is placed or withdrawn. History, settings, notification permission and the
 * monitoring flag each queue a refresh; a refresh hands the notification service a reminder call
 * whether or not the snapshot changed, and the change signal is sent when it did. Tests that
 * change something on a living model must therefore run the queued calls, or refresh directly,
 * before they look. The goal, level and caption texts are plain functions of their arguments and
 * need no model.
 */
#include "app/screen_models/ProgressViewModel.h"

#include "app/foundation/MemoryDefaults.h"
#include "app/storage/SettingsStore.h"
#include "tests/engine/EngineFakes.h"
#include "tests/screen_models/HistoryModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace stelvane {
namespace {

using test::berlin;
using test::runQueued;
using StreakReminder = test::FakeNotifications::StreakReminder;

// The session engine's monitoring flag and its NOTIFY signal, nothing more.
class FakeSession final : public QObject {
    Q_OBJECT
public:
    bool isMonitoring() const { return m_isMonitoring; }
    // Stores the flag before sending the signal, so a slot that reads it back sees the new value.
    // The signal goes out even if the flag was already the same, as happens when a table row sets
    // false on a new session.
    void setMonitoring(bool monitoring)
    {
        m_isMonitoring = monitoring;
        Q_EMIT isMonitoringChanged();
    }

Q_SIGNALS:
    void isMonitoringChanged();

private:
    bool m_isMonitoring = false;
};

// Ten minutes, three quarters of them good, with `breaks` breaks.
PostureSession tenMinutesAt(Date start, qint64 breaks = 0)
{
    // Starts from the fixture's session and changes the breaks alone, so the id and durations come
    // from there. Breaks are what the resets goal counts.
    PostureSession session = test::sessionAt(start);
    session.breaksTaken = breaks;
    return session;
}

// Puts the three values the goals are measured by into one object: the longest session in seconds,
// the upright share from 0 to 1, and a count. An absent share means nothing was measured, which is
// not the same as 0. The targets used below are 600 seconds, 0.7 and 2.
DailyGoals goals(double longestSession, std::optional<double> uprightFraction, qint64 resets)
{
    DailyGoals goals;
    goals.longestSession = longestSession;
    goals.uprightFraction = uprightFraction;
    goals.resets = resets;
    return goals;
}

// The model over the shared history fixture (noon on Thursday 20 June 2024 in Berlin), with
// settings in memory, notifications that record the streak reminder and a session flag.
class ProgressViewModelTest : public test::HistoryStoreFixture {
protected:
    // The monitoring source is bound to the session that m_session holds at this moment. A test
    // that wants another session has to put it there before calling this.
    std::unique_ptr<ProgressViewModel> makeModel()
    {
        return std::make_unique<ProgressViewModel>(ProgressViewModel::Sources{
            .history = m_history,
            .settings = m_settings,
            .notifications = m_notifications,
            .clock = m_clock,
            .calendars = m_calendars,
            .monitoring = ProgressViewModel::Monitoring::of(*m_session),
        });
    }

    // Changes the two switches in a copy of the current settings and writes the copy back, so the
    // other settings keep their values.
    void setReminders(bool notifications, bool streakReminder)
    {
        AppSettings settings = m_settings.settings();
        settings.notificationsEnabled = notifications;
        settings.streakReminderEnabled = streakReminder;
        m_settings.setSettings(settings);
    }

    // Empty when the service was not called at all. A call that withdraws the reminder is still a
    // call and comes back as a value whose date is empty.
    std::optional<StreakReminder> lastReminderCall() const
    {
        if (m_notifications.streakReminders.empty()) {
            return std::nullopt;
        }
        return m_notifications.streakReminders.back();
    }

    // Declared before the settings store, which is built on it. Members are made in this order and
    // destroyed in reverse, so swapping the two would hand the store an object that does not exist
    // yet.
    MemoryDefaults m_defaults;
    SettingsStore m_settings{m_defaults};
    test::FakeNotifications m_notifications;
    // Held by pointer so a test can replace it between rows or destroy it while the model is still
    // alive.
    std::unique_ptr<FakeSession> m_session = std::make_unique<FakeSession>();
};

TEST_F(ProgressViewModelTest, theStreakReminderIsPlacedOnlyWithBothSwitchesOnNoSessionRunningAndAStreak)
{
    // The defaults describe the case in which a reminder is allowed, so a row names just the
    // switch it turns. Reminders fall at 19:00: tonight if today is not yet counted and the hour
    // is still ahead, otherwise tomorrow. On the grace day after 19:00 there is none, because by
    // tomorrow evening the streak would already be lost.
    const struct Row {
        const char* name;
        QList<Date> sessions;
        Date now;
        bool notifications = true;
        bool streakReminder = true;
        bool monitoring = false;
        std::optional<Date> expected;
    } rows[] = {
        {.name = "at risk before 19:00: tonight",
            .sessions = {berlin(6, 19, 9)},
            .now = berlin(6, 20, 12),
            .expected = berlin(6, 20, 19)},
        {.name = "counted today: tomorrow",
            .sessions = {berlin(6, 19, 9), berlin(6, 20, 9)},
            .now = berlin(6, 20, 12),
            .expected = berlin(6, 21, 19)},
        {.name = "at risk after 19:00: tomorrow",
            .sessions = {berlin(6, 19, 9)},
            .now = berlin(6, 20, 20),
            .expected = berlin(6, 21, 19)},
        {.name = "at risk after 19:00 on the grace day: none",
            .sessions = {berlin(6, 18, 9)},
            .now = berlin(6, 20, 20),
            .expected = std::nullopt},
        {.name = "no streak", .sessions = {}, .now = berlin(6, 20, 12), .expected = std::nullopt},
        {.name = "notifications off",
            .sessions = {berlin(6, 19, 9)},
            .now = berlin(6, 20, 12),
            .notifications = false,
            .expected = std::nullopt},
        {.name = "streak reminder off",
            .sessions = {berlin(6, 19, 9)},
            .now = berlin(6, 20, 12),
            .streakReminder = false,
            .expected = std::nullopt},
        {.name = "a session runs",
            .sessions = {berlin(6, 19, 9)},
            .now = berlin(6, 20, 12),
            .monitoring = true,
            .expected = std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sessions of the row before would lengthen the streak and could count today, so the store
        // is emptied first.
        m_history.deleteAll();
        QList<PostureSession> sessions;
        for (const Date start : row.sessions) {
            sessions.append(tenMinutesAt(start));
        }
        storeQuietly(sessions);
        // The clock has to be set before the model is made, as the reminder is worked out during
        // construction.
        m_clock.setWallClock(row.now);
        setReminders(row.notifications, row.streakReminder);
        // The model of the previous row is gone by now, so nothing still refers to the session
        // being replaced.
        m_session = std::make_unique<FakeSession>();
        // Set before the model exists, so the row with a running session tests that the model
        // reads the flag at the start and does not just wait for the signal.
        m_session->setMonitoring(row.monitoring);
        m_notifications.streakReminders.clear();

        const auto model = makeModel();
        // Building the model makes exactly one call, even in the rows that expect no reminder: an
        // empty date takes back one that may still be pending. The test stops here otherwise, as
        // the next lines need that call.
        ASSERT_EQ(m_notifications.streakReminders.size(), 1u);
        EXPECT_EQ(lastReminderCall()->date, row.expected);
        // The streak length goes along even when the date is empty.
        EXPECT_EQ(lastReminderCall()->streakDays, model->snapshot().postureStreak.info.current);
    }
}

TEST_F(ProgressViewModelTest, theReminderIsWithdrawnWhileASessionRunsAndPlacedAgainAfterIt)
{
    // The 18th and 19th make two days. Today is not counted yet and it is noon, so the reminder
    // belongs to 19:00 tonight.
    storeQuietly({tenMinutesAt(berlin(6, 18, 9)), tenMinutesAt(berlin(6, 19, 9))});
    setReminders(true, true);
    const auto model = makeModel();
    EXPECT_EQ(lastReminderCall(), (StreakReminder{berlin(6, 20, 19), 2}));

    // The signal merely queues a refresh, so the reminder is withdrawn when the queued calls run.
    // The streak stays at 2.
    m_session->setMonitoring(true);
    runQueued();
    EXPECT_EQ(lastReminderCall(), (StreakReminder{std::nullopt, 2}));

    // The session ends: it is saved, then the flag drops; today now counts.
    m_clock.advanceSeconds(1800.0);
    // Saving and dropping the flag happen in the same turn, so one refresh sees both. With the
    // 20th stored the streak is 3 and the reminder moves to the next evening; without it, it would
    // be placed for tonight again.
    store({tenMinutesAt(berlin(6, 20, 12))});
    m_session->setMonitoring(false);
    runQueued();
    EXPECT_EQ(lastReminderCall(), (StreakReminder{berlin(6, 21, 19), 3}));

    // Switching notifications off withdraws it; the permission going away alone does not,
    // the notification service refuses to place it then.
    setReminders(false, true);
    runQueued();
    EXPECT_EQ(lastReminderCall(), (StreakReminder{std::nullopt, 3}));
    // Puts the reminder back before the permission is denied, so the last check shows that the
    // model still asks for it and leaves the refusal to the service.
    setReminders(true, true);
    m_notifications.changeStatus(NotificationAuthorization::denied);
    runQueued();
    EXPECT_EQ(lastReminderCall(), (StreakReminder{berlin(6, 21, 19), 3}));

    // Once the session engine is gone the model reads no session as running.
    m_session->setMonitoring(true);
    // The flag was true just before the object went away. A reminder for tomorrow shows that the
    // model neither keeps that last value nor touches the destroyed session.
    m_session.reset();
    model->refresh();
    EXPECT_EQ(lastReminderCall(), (StreakReminder{berlin(6, 21, 19), 3}));
}

TEST_F(ProgressViewModelTest, aBurstOfChangesGivesOneRefreshAndAnUnchangedSnapshotNoSignal)
{
    const auto model = makeModel();
    QSignalSpy changed(model.get(), &ScreenModel::changed);
    // Building the model has already made a call, so the checks below count from here.
    const std::size_t before = m_notifications.streakReminders.size();

    // Four different sources change within one turn: history, settings, permission and session.
    // They must share a single queued refresh.
    store({tenMinutesAt(berlin(6, 20, 9))});
    setReminders(true, true);
    m_notifications.changeStatus(NotificationAuthorization::denied);
    m_session->setMonitoring(true);
    EXPECT_TRUE(model->isRefreshQueued());
    runQueued();
    EXPECT_EQ(m_notifications.streakReminders.size(), before + 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->snapshot().postureStreak.info.current, 1);

    // A new revision with the same data. The refresh does run, as the extra reminder call shows,
    // but the snapshot equals the old one and no signal follows.
    m_history.setRevision(m_history.revision() + 1);
    runQueued();
    EXPECT_EQ(m_notifications.streakReminders.size(), before + 2);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ProgressViewModelTest, levelAndXPTextsGroupDigitsAsTheLocaleDoes)
{
    // The locale changes the grouping mark, a comma in English and a point in German. The words
    // and level names stay as they are.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The second number is what is missing to the next level: 1250 + 350 reaches Poised at 1600
    // and 2499 + 1 reaches Zen at 2500. The last level has no next one, so its text names no
    // remainder.
    const struct {
        qint64 xp;
        QString title;
        QString english;
        QString german;
    } rows[] = {
        {0, QStringLiteral("Level 1 \u00B7 Seedling"), QStringLiteral("0 XP \u00B7 100 to Upright"),
            QStringLiteral("0 XP \u00B7 100 to Upright")},
        {1250, QStringLiteral("Level 5 \u00B7 Balanced"), QStringLiteral("1,250 XP \u00B7 350 to Poised"),
            QStringLiteral("1.250 XP \u00B7 350 to Poised")},
        {2499, QStringLiteral("Level 6 \u00B7 Poised"), QStringLiteral("2,499 XP \u00B7 1 to Zen"),
            QStringLiteral("2.499 XP \u00B7 1 to Zen")},
        {12'345, QStringLiteral("Level 7 \u00B7 Zen"), QStringLiteral("12,345 XP \u00B7 top level"),
            QStringLiteral("12.345 XP \u00B7 top level")},
    };
    for (const auto& row : rows) {
        // Level, name and remainder follow from the points alone, so no stored history is
        // involved.
        const LevelProgress level(row.xp);
        EXPECT_EQ(ProgressViewModel::levelTitle(level), row.title) << row.xp;
        EXPECT_EQ(ProgressViewModel::xpText(level, english), row.english) << row.xp;
        EXPECT_EQ(ProgressViewModel::xpText(level, german), row.german) << row.xp;
    }
}

TEST_F(ProgressViewModelTest, goalTextsAtAndAroundEachTarget)
{
    // Sets just the session length. The other two goals stay open and must not affect this text.
    const auto checkIn
        = [](double seconds) { return ProgressViewModel::checkInGoalText(goals(seconds, std::nullopt, 0)); };
    EXPECT_EQ(checkIn(0.0), QStringLiteral("0 of 10 min"));
    // Minutes are cut off, not rounded: 599 s is 9.98 minutes and reads 9, so the text cannot say
    // 10 of 10 while the goal is still open.
    EXPECT_EQ(checkIn(599.0), QStringLiteral("9 of 10 min"));
    EXPECT_EQ(checkIn(600.0), QStringLiteral("Done"));

    const auto upright
        = [](std::optional<double> fraction) { return ProgressViewModel::uprightGoalText(goals(0.0, fraction, 0)); };
    EXPECT_EQ(upright(0.65), QStringLiteral("65% of 70%"));
    // The share, unlike the minutes, is rounded half up: 62.5% reads 63.
    EXPECT_EQ(upright(0.625), QStringLiteral("63% of 70%"));
    // Reaching the target exactly closes the goal, here as with 600 seconds and two resets.
    EXPECT_EQ(upright(0.7), QStringLiteral("Done"));
    // With nothing measured there is no share to show, and 0% would read like a bad day.
    EXPECT_EQ(upright(std::nullopt), QStringLiteral("Not started"));

    const auto resets = [](qint64 count) { return ProgressViewModel::resetsGoalText(goals(0.0, std::nullopt, count)); };
    EXPECT_EQ(resets(0), QStringLiteral("0 of 2"));
    EXPECT_EQ(resets(1), QStringLiteral("1 of 2"));
    EXPECT_EQ(resets(2), QStringLiteral("Done"));
}

TEST_F(ProgressViewModelTest, theSummaryCountsClosedGoalsAndCaptionsNameTheStreaksState)
{
    const QString closeAll = QStringLiteral("Close all three for a balanced day.");
    EXPECT_EQ(ProgressViewModel::goalsSummaryText(goals(0.0, std::nullopt, 0)), closeAll);
    // Two resets close one goal. The count goes in front of the same request, which stands alone
    // while no goal is closed.
    EXPECT_EQ(
        ProgressViewModel::goalsSummaryText(goals(0.0, std::nullopt, 2)), QStringLiteral("1 of 3 closed. ") + closeAll);
    EXPECT_EQ(ProgressViewModel::goalsSummaryText(goals(600.0, std::nullopt, 2)),
        QStringLiteral("2 of 3 closed. ") + closeAll);
    // All three values lie exactly on their targets, and the sentence changes from a count to the
    // balanced day.
    EXPECT_EQ(ProgressViewModel::goalsSummaryText(goals(600.0, 0.7, 2)),
        QStringLiteral("Balanced day. All three goals closed."));

    // The caption begins with this word when the streak is at risk; the caller passes it in.
    const QString monitor = QStringLiteral("Monitor");
    // At risk wins over the grace day, the grace day over a count.
    EXPECT_EQ(
        ProgressViewModel::streakCaption(4, true, true, monitor), QStringLiteral("Monitor today to keep it going"));
    EXPECT_EQ(ProgressViewModel::streakCaption(4, true, false, monitor), QStringLiteral("A rest day kept your streak"));
    EXPECT_EQ(ProgressViewModel::streakCaption(4, false, false, monitor), QStringLiteral("Counted today"));
    // A streak of zero asks for a start, although the flags are the same as in the counted case
    // above.
    EXPECT_EQ(ProgressViewModel::streakCaption(0, false, false, monitor), QStringLiteral("Start one today"));
}

TEST_F(ProgressViewModelTest, aLockedBadgeShowsItsDescriptionAnEarnedOneItsDateInTheLocale)
{
    const BadgeStatus locked{.badge = Badge::comeback, .unlockedAt = std::nullopt};
    // Half an hour before midnight in Berlin is 07:30 on the next day in Tokyo, so the date shown
    // depends on the zone.
    const BadgeStatus earned{.badge = Badge::comeback, .unlockedAt = test::local("Europe/Berlin", 2025, 3, 2, 23, 30)};

    const auto model = makeModel();
    EXPECT_EQ(model->badgeEarnedText(locked), QStringLiteral("Come back after a week away."));
    EXPECT_EQ(model->badgeEarnedText(earned), QStringLiteral("Earned Mar 2, 2025"));

    // The calendar's locale and zone at the time of asking: in Tokyo it was 3 March already.
    m_zone = "Asia/Tokyo";
    m_locale = QLocale(QLocale::German, QLocale::Germany);
    // Makes the calendars take up the changed zone and locale. The model was built before and is
    // asked again, so it must not keep the earlier ones.
    m_calendars.reload();
    // The date takes its German form, while the word in front of it stays English.
    EXPECT_EQ(model->badgeEarnedText(earned), QStringLiteral("Earned 3. M\u00E4rz 2025"));
}

TEST_F(ProgressViewModelTest, celebrationsCompareTheHistoryWithoutTheSessionWithTheHistoryWithIt)
{
    const PostureSession first = tenMinutesAt(berlin(6, 20, 9));
    // Stored twice, as a sync can leave it; the copy counts once.
    storeQuietly({first, first});
    const auto model = makeModel();
    // Kept to compare at the end, since asking for celebrations must not change what the model
    // shows.
    const ProgressSnapshot shown = model->snapshot();
    QSignalSpy changed(model.get(), &ScreenModel::changed);

    // The only session against the empty history: the first badges and two goals.
    const QList<Celebration> expected{
        {Badge::firstCalibration}, {Badge::firstTenMinuteSession}, {DailyGoal::checkIn}, {DailyGoal::upright}};
    // The session is already stored when this is asked. The model's own snapshot has not seen it,
    // so the result comes from the history and not from that snapshot.
    EXPECT_EQ(model->celebrations(first), expected);

    // A later session with two breaks closes the last goal: a balanced day, nothing else.
    const PostureSession second = tenMinutesAt(berlin(6, 20, 11), 2);
    // Stored quietly again, so the model has no reason to refresh on its own and the last two
    // checks speak for the call alone.
    storeQuietly({second});
    // The first session is now on both sides of the comparison, so its badges and goals are not
    // celebrated again. Closing the last goal gives the balanced day in place of a celebration for
    // the resets goal.
    EXPECT_EQ(model->celebrations(second), (QList<Celebration>{{Celebration::BalancedDay{}}}));

    // The model's own snapshot stays as it was.
    EXPECT_EQ(model->snapshot(), shown);
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
} // namespace stelvane

#include "ProgressViewModelTest.moc"
