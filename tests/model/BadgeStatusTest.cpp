/*
 * Checks at which session each badge unlocks. Short plans of day, time, monitored seconds and
 * breaks are turned into sessions and handed over latest first, and the statuses are compared with
 * a map of expected unlocks in which an absent badge means locked. Further tests cover the
 * calibration date, a session with an unreadable date and the texts of the badges.
 */
#include "ProgressFixtures.h"

#include "app/model/BadgeStatus.h"

#include <algorithm>
#include <map>

using namespace progress_test;

namespace {

// One session of a history in short form: day is a number that day() turns into a date, and
// monitored is in seconds, so 600 is ten minutes.
struct Planned {
    qint64 day;
    QTime time;
    double monitored;
    qint64 breaks = 0;
};

std::vector<PostureSession> sessionsOf(const Calendar& calendar, const std::vector<Planned>& plan)
{
    std::vector<PostureSession> sessions;
    for (const auto& entry : plan) {
        sessions.push_back(session(at(calendar, day(entry.day), entry.time), entry.monitored, 0, entry.breaks));
    }
    return sessions;
}

// Sessions at noon on each day from `first` to `last`.
std::vector<Planned> daily(qint64 first, qint64 last, double monitored = 60)
{
    std::vector<Planned> plan;
    for (qint64 n = first; n <= last; ++n) {
        plan.push_back({n, QTime(12, 0), monitored});
    }
    return plan;
}

std::vector<Planned> joined(std::vector<Planned> a, const std::vector<Planned>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(BadgeStatus, UnlockDatesFromHandBuiltHistories)
{
    const QTime noon(12, 0);
    using Unlocks = std::map<Badge, std::pair<qint64, QTime>>; // day and local time of the unlock
    // Sessions with no monitored time do not count as a day of use: the one at 08:00 on day 6
    // leaves the streak to the one at 09:00, and the one on day 5 does not interrupt the eight-day
    // gap before the comeback.
    struct Row {
        const char* name;
        std::vector<Planned> plan;
        Unlocks expected;
    };
    // Streaks: days 1 to 3 and 5 to 8 make 3 + 4 = 7, so day 8 unlocks and the bridged day 4 adds
    // nothing. With days 4 and 5 missed, the count begins again at day 6 and reaches seven on day
    // 12. Breaks: 10 + 10 + 5 makes 25 on day 4, as the -1 is passed over instead of leaving 24.
    // Early riser: 04:59 is too early, 06:00 lasts nine minutes and 08:00 is too late, so 07:59 on
    // day 4 is the first to qualify.
    const Row rows[] = {
        {"nothing recorded", {}, {}},
        {"9 minutes, then 10", {{1, noon, 540}, {2, QTime(9, 0), 600}},
            {{Badge::firstCalibration, {1, noon}}, {Badge::firstTenMinuteSession, {2, QTime(9, 0)}}}},
        {"seven days in a row, across the change to summer time",
            joined(daily(0, 5), {{6, QTime(8, 0), 0}, {6, QTime(9, 0), 60}, {6, QTime(10, 0), 60}}),
            {{Badge::firstCalibration, {0, noon}}, {Badge::sevenDayStreak, {6, QTime(9, 0)}}}},
        {"one missed day is bridged", joined(daily(1, 3), daily(5, 8)),
            {{Badge::firstCalibration, {1, noon}}, {Badge::sevenDayStreak, {8, noon}}}},
        {"two missed days restart the count", joined(daily(1, 3), daily(6, 12)),
            {{Badge::firstCalibration, {1, noon}}, {Badge::sevenDayStreak, {12, noon}}}},
        {"thirty days", daily(0, 29),
            {{Badge::firstCalibration, {0, noon}}, {Badge::sevenDayStreak, {6, noon}},
                {Badge::thirtyDayStreak, {29, noon}}}},
        {"25 breaks with the third session; negative counts change nothing",
            {{1, noon, 0, 10}, {2, noon, 0, -1}, {3, noon, 0, 10}, {4, noon, 0, 5}},
            {{Badge::firstCalibration, {1, noon}}, {Badge::resets25, {4, noon}}}},
        {"100 breaks", {{1, noon, 0, 99}, {1, QTime(13, 0), 0, 1}},
            {{Badge::firstCalibration, {1, noon}}, {Badge::resets25, {1, noon}},
                {Badge::resets100, {1, QTime(13, 0)}}}},
        {"back after eight days, unmonitored session in between",
            {{1, noon, 60}, {5, noon, 0, 1}, {9, QTime(7, 0), 60}},
            {{Badge::firstCalibration, {1, noon}}, {Badge::comeback, {9, QTime(7, 0)}}}},
        {"back after seven days is no comeback", {{1, noon, 60}, {8, noon, 60}},
            {{Badge::firstCalibration, {1, noon}}}},
        {"early riser window",
            {{1, QTime(4, 59), 600}, {2, QTime(6, 0), 540}, {3, QTime(8, 0), 600}, {4, QTime(7, 59), 600},
                {5, QTime(5, 0), 600}},
            {{Badge::firstCalibration, {1, QTime(4, 59)}}, {Badge::firstTenMinuteSession, {1, QTime(4, 59)}},
                {Badge::earlyRiser, {4, QTime(7, 59)}}}},
    };
    const Calendar calendar = berlin();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sessions = sessionsOf(calendar, row.plan);
        // The history comes in any order.
        std::reverse(sessions.begin(), sessions.end());
        const auto statuses = BadgeStatus::evaluate(sessions, std::nullopt, calendar);
        const auto badges = allCases<Badge>();
        // One index serves both lists, which relies on evaluate returning a status for each badge
        // in the order of allCases, locked ones included.
        for (std::size_t i = 0; i < badges.size(); ++i) {
            SCOPED_TRACE(toRaw(badges[i]).toStdString());
            EXPECT_EQ(statuses[i].badge, badges[i]);
            const auto expected = row.expected.find(badges[i]);
            if (expected == row.expected.end()) {
                EXPECT_FALSE(statuses[i].unlockedAt);
            } else {
                EXPECT_EQ(statuses[i].unlockedAt, at(calendar, day(expected->second.first), expected->second.second));
            }
        }
    }
}

TEST(BadgeStatus, FirstCalibrationIsTheEarlierOfCalibrationAndFirstSession)
{
    const Calendar calendar = berlin();
    const Date calibrated = at(calendar, day(3));
    const auto sessions = monitoredOn(calendar, {5, 2});
    EXPECT_EQ(BadgeStatus::evaluate({}, calibrated, calendar)[0], (BadgeStatus{Badge::firstCalibration, calibrated}));
    // The sessions are on days 5 and 2, unsorted; day 2 comes before the calibration on day 3 and
    // wins. With the calibration on day 1, the sessions no longer decide.
    EXPECT_EQ(BadgeStatus::evaluate(sessions, calibrated, calendar)[0].unlockedAt, at(calendar, day(2)));
    EXPECT_EQ(BadgeStatus::evaluate(sessions, at(calendar, day(1)), calendar)[0].unlockedAt, at(calendar, day(1)));
}

TEST(BadgeStatus, SessionsWithoutACalendarDayEarnNothing)
{
    const Calendar calendar = berlin();
    // 600 seconds and 200 breaks would be enough for the ten-minute badge and both break badges,
    // so it is the NaN date that holds them back.
    const auto statuses = BadgeStatus::evaluate(
        std::vector{session(Date{std::numeric_limits<double>::quiet_NaN()}, 600, 0, 200)}, std::nullopt, calendar);
    EXPECT_TRUE(
        std::none_of(statuses.begin(), statuses.end(), [](const BadgeStatus& status) { return status.isUnlocked(); }));
}

TEST(Badge, TextsAndRawValues)
{
    const Calendar calendar = berlin();
    const Date now = at(calendar, day(1));
    EXPECT_EQ(title(Badge::firstTenMinuteSession), QStringLiteral("First 10-minute session"));
    EXPECT_EQ(badgeDetail(Badge::comeback, now, calendar), QStringLiteral("Come back after a week away."));
    EXPECT_EQ(symbolName(Badge::thirtyDayStreak), QStringLiteral("flame.circle"));
    // U+202F is the narrow no-break space that the locale data puts before AM; an ordinary space
    // would not match.
    EXPECT_EQ(badgeDetail(Badge::earlyRiser, now, calendar),
        QStringLiteral("A 10-minute session started between 5\u202FAM and 8\u202FAM."));
    // The hour style follows the calendar's locale, not its zone: British English in Berlin gives
    // a 24-hour clock.
    const Calendar british = calendarIn("Europe/Berlin", Qt::Monday, QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(badgeDetail(Badge::earlyRiser, now, british),
        QStringLiteral("A 10-minute session started between 05:00 and 08:00."));
    EXPECT_EQ(fromRaw<Badge>(u"resets100"), Badge::resets100);
    EXPECT_EQ(fromRaw<Badge>(u"Resets100"), std::nullopt);
    // Also covers the badges without a text check above, so a case added to the enumeration
    // without texts fails here.
    for (const Badge badge : allCases<Badge>()) {
        SCOPED_TRACE(toRaw(badge).toStdString());
        EXPECT_FALSE(title(badge).isEmpty());
        EXPECT_FALSE(badgeDetail(badge, now, calendar).isEmpty());
        EXPECT_FALSE(symbolName(badge).isEmpty());
    }
}
