/*
 * Pins down the texts, scores and start rules that DashboardViewModel derives from a fake session,
 * stored history, settings and the locale. The fixture holds these inputs and makes the model; a
 * test changes an input and then reads the model's getters. The table tests keep one model across
 * their rows, so they also show that it follows inputs that change during its life. Stored
 * sessions need one more step there: refresh() runs after the history changes and before the
 * weekly scores are read.
 */
#include "app/screen_models/DashboardViewModel.h"
#include "tests/screen_models/StatusModelFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace stelvane {
namespace {

using State = test::FakeSessionStatus::State;

class DashboardViewModelTest : public test::StatusModelFixture { };

TEST_F(DashboardViewModelTest, calibrationIsCheckedBeforeTheHeadset)
{
    const auto model = makeDashboard();
    EXPECT_EQ(model->startBlockedReason(), QStringLiteral("Calibrate once to start monitoring."));
    EXPECT_FALSE(model->canStartSession());

    // The headset is connected now and the text still asks for calibration, so a missing
    // calibration hides the state of the headset.
    m_session.set(State{.headphonesConnected = true});
    EXPECT_EQ(model->startBlockedReason(), QStringLiteral("Calibrate once to start monitoring."));

    // A reclined calibration alone counts.
    changeSettings([](AppSettings& s) { s.reclinedGravity = QList<double>{0.0, -1.0, 0.0}; });
    EXPECT_EQ(model->startBlockedReason(), std::nullopt);
    EXPECT_TRUE(model->canStartSession());

    // set() replaces the whole State, while the calibration lives in the settings and stays, so
    // the headset is what is missing here.
    m_session.set(State{.headphonesConnected = false});
    EXPECT_EQ(model->startBlockedReason(), QStringLiteral("Connect your headset to start a session."));
    EXPECT_FALSE(model->canStartSession());
}

TEST_F(DashboardViewModelTest, withoutTheHeadsetStartSaysWhatTheMotionSourceLacks)
{
    // The rows leave headphonesConnected false and vary only origin and availability. The value
    // unsupported reads differently by origin: a busy port for tracker(5151), an unreadable file
    // for a recording, and the plain headset text for the default origin. The port and the file
    // name in the texts come from the origin.
    const struct {
        const char* name;
        HeadMotionOrigin origin;
        MotionAvailability availability;
        QString reason;
    } rows[] = {
        {"a headset", {}, MotionAvailability::unsupported, QStringLiteral("Connect your headset to start a session.")},
        {"no tracker yet", HeadMotionOrigin::tracker(5151), MotionAvailability::noDevice,
            QStringLiteral("Start a head tracker that sends \u201CUDP over network\u201D poses to 127.0.0.1:5151, or "
                           "replay a recording with --motion-replay.")},
        {"the tracker's port busy", HeadMotionOrigin::tracker(5151), MotionAvailability::unsupported,
            QStringLiteral("Can't listen for a head tracker on 127.0.0.1:5151. Is another program using the port?")},
        {"a recording that can't be read", HeadMotionOrigin::recording(QStringLiteral("desk.txt")),
            MotionAvailability::unsupported, QStringLiteral("The recording desk.txt can't be read.")},
    };
    // A baseline pitch is calibration enough. Without it each row would get the calibration text,
    // which comes first.
    changeSettings([](AppSettings& s) { s.baselinePitch = 0.1; });
    const auto model = makeDashboard();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_session.set(State{.motionOrigin = row.origin, .motionAvailability = row.availability});
        EXPECT_EQ(model->startBlockedReason(), row.reason);
        EXPECT_FALSE(model->canStartSession());
    }
}

TEST_F(DashboardViewModelTest, weeksScoreFromFifteenMinutesAndCompareWithTheWeekBefore)
{
    // The good values are fractions of the monitored seconds, so 0.62 scores 62. An empty optional
    // means there is no score or no trend to show.
    struct Row {
        const char* name;
        double thisSeconds;
        double thisGood;
        double lastSeconds;
        double lastGood;
        std::optional<int> thisScore;
        std::optional<int> lastScore;
        std::optional<StatTrend> trend;
        const char* caption;
    };
    // A score needs at least 900 s in its week, so 899 s gives none. A trend needs two scores that
    // differ: 75 against 62 is up, while 71 against 71 has no trend and keeps the plain caption.
    const Row rows[] = {
        {"899 s is too little", 899.0, 1.0, 0.0, 0.0, std::nullopt, std::nullopt, std::nullopt, "This week"},
        {"900 s is enough", 900.0, 1.0, 0.0, 0.0, 100, std::nullopt, std::nullopt, "This week"},
        {"only last week", 0.0, 0.0, 1000.0, 0.62, std::nullopt, 62, std::nullopt, "This week"},
        {"equal weeks", 1000.0, 0.71, 2000.0, 0.71, 71, 71, std::nullopt, "This week"},
        {"better", 1000.0, 0.75, 1000.0, 0.62, 75, 62, StatTrend::up, "vs. 62% last week"},
        {"worse", 1000.0, 0.50, 1000.0, 0.62, 50, 62, StatTrend::down, "vs. 62% last week"},
    };
    const auto model = makeDashboard();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The model and the history outlive a row, so sessions left from the row before would add
        // to this row's weeks.
        m_history.deleteAll();
        QList<PostureSession> sessions;
        // Monday of this week, and Sunday of the last, against Thursday 20 June.
        if (row.thisSeconds > 0.0) {
            // A row with zero seconds stores no session for that week, rather than one of no
            // length.
            sessions.append(test::scoredSession(test::berlin(6, 17, 8), row.thisSeconds, row.thisGood));
        }
        if (row.lastSeconds > 0.0) {
            sessions.append(test::scoredSession(test::berlin(6, 16, 20), row.lastSeconds, row.lastGood));
        }
        store(sessions);
        model->refresh();
        EXPECT_EQ(model->thisWeekScore(), row.thisScore);
        EXPECT_EQ(model->lastWeekScore(), row.lastScore);
        EXPECT_EQ(model->weekTrend(), row.trend);
        EXPECT_EQ(model->weekComparisonCaption(), QString::fromUtf8(row.caption));
    }
}

TEST_F(DashboardViewModelTest, recentSessionsAreTheFiveNewestDistinct)
{
    QList<PostureSession> sessions;
    for (int hour = 1; hour <= 7; ++hour) {
        sessions.append(test::scoredSession(test::berlin(6, 19, hour), 600.0, 0.8));
    }
    // A second copy of the newest, as a sync can leave it.
    sessions.append(sessions.last());
    store(sessions);

    const auto model = makeDashboard();
    // The list was filled oldest first, so index 6 is the 07:00 session. The copy at index 7 has
    // the same id; if it counted, it would take one of the five places and push out sessions[2].
    EXPECT_EQ(test::idsOf(model->recentSessions()),
        (QList<QUuid>{sessions[6].id, sessions[5].id, sessions[4].id, sessions[3].id, sessions[2].id}));
}

TEST_F(DashboardViewModelTest, neckLoadTextsFollowTheLocalesUnit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        QLocale::Language language;
        QLocale::Territory territory;
        double current;
        const char* currentText;
        const char* addedText;
    };
    // The added load is the load above a neutral head of 5.4 kg, never below zero: 12.2 - 5.4 =
    // 6.8, shown as 7 kg. Pounds are converted before rounding: 12.2 kg is 26.9 lb and 6.8 kg is
    // 15.0 lb, whereas converting the rounded 12 kg would give 26. The British row expects
    // kilograms, although QLocale has an imperial system for that country too.
    const Row rows[] = {
        {"12.2 kg, metric", QLocale::German, QLocale::Germany, 12.2, "~12 kg est.", "+~7 kg"},
        {"12.2 kg, British", QLocale::English, QLocale::UnitedKingdom, 12.2, "~12 kg est.", "+~7 kg"},
        {"12.2 kg, US", QLocale::English, QLocale::UnitedStates, 12.2, "~27 lb est.", "+~15 lb"},
        {"the neutral head", QLocale::German, QLocale::Germany, 5.4, "~5 kg est.", "+~0 kg"},
        {"below neutral", QLocale::German, QLocale::Germany, 4.0, "~4 kg est.", "+~0 kg"},
        {"not a number", QLocale::German, QLocale::Germany, nan, "\u2014", "\u2014"},
        {"infinite", QLocale::German, QLocale::Germany, infinity, "\u2014", "\u2014"},
    };
    const auto model = makeDashboard();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The locale changes under a living model, so a unit remembered from construction would
        // fail the US row and the German ones after it.
        useLocale(row.language, row.territory);
        m_session.set(State{.isMonitoring = true, .currentNeckLoadKg = row.current, .peakNeckLoadKg = row.current});
        EXPECT_EQ(model->currentNeckLoadText(), QString::fromUtf8(row.currentText));
        EXPECT_EQ(model->peakNeckLoadText(), QString::fromUtf8(row.currentText));
        EXPECT_EQ(model->addedNeckLoadText(), QString::fromUtf8(row.addedText));
    }
    // Without monitoring the loads are not shown, even though the numbers are valid.
    m_session.set(State{.isMonitoring = false, .currentNeckLoadKg = 12.2, .peakNeckLoadKg = 12.2});
    EXPECT_EQ(model->currentNeckLoadText(), QStringLiteral("\u2014"));
    EXPECT_EQ(model->peakNeckLoadText(), QStringLiteral("\u2014"));
    EXPECT_EQ(model->addedNeckLoadText(), QStringLiteral("\u2014"));
}

TEST_F(DashboardViewModelTest, aSessionsAddedLoadShowsOnlyAboveTheNeutralHead)
{
    struct Row {
        const char* name;
        double average;
        std::optional<QString> text;
    };
    // Unlike the live text, which shows +~0 kg or a dash, a session's text is absent when there is
    // nothing to add. 6.0 - 5.4 = 0.6 rounds to 1 and is shown.
    const Row rows[] = {
        {"exactly neutral", 5.4, std::nullopt},
        {"0.6 above rounds to 1", 6.0, QStringLiteral("+~1 kg")},
        {"below neutral", 4.0, std::nullopt},
        {"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    useLocale(QLocale::English, QLocale::UnitedKingdom);
    const auto model = makeDashboard();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PostureSession session = test::scoredSession(test::berlin(6, 20, 9), 600.0, 0.8);
        session.averageNeckLoadKg = row.average;
        EXPECT_EQ(model->sessionAddedLoadText(session), row.text);
    }
}

TEST_F(DashboardViewModelTest, aRowIsAnnouncedWithItsTimeDurationScoreAndNudges)
{
    const auto model = makeDashboard();
    // Monday 17 June 2024, 15:42 in Berlin, 25 minutes.
    const PostureSession one = test::scoredSession(test::berlin(6, 17, 15, 42), 1500.0, 0.8, 1);
    // Zero takes the plural, as the label's end shows below.
    const PostureSession none = test::scoredSession(test::berlin(6, 17, 15, 42), 1500.0, 0.8, 0);
    // The character before PM is a narrow no-break space, as the locale data has it; an ordinary
    // space would not compare equal.
    EXPECT_EQ(model->sessionTimeText(one), QStringLiteral("Mon 3:42\u202FPM"));
    EXPECT_EQ(
        model->sessionAccessibilityLabel(one), QStringLiteral("Mon 3:42\u202FPM, 25m, score 80 percent, 1 nudge"));
    EXPECT_TRUE(model->sessionAccessibilityLabel(none).endsWith(QStringLiteral("score 80 percent, 0 nudges")));

    useLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(model->sessionTimeText(one), QStringLiteral("Mo., 15:42"));
}

TEST_F(DashboardViewModelTest, startingWithScreenshotsFillsTheDemonstrationAndStartsNoMotion)
{
    const auto screenshots = makeDashboard(true);
    screenshots->startSession();
    EXPECT_EQ(m_session.screenshotStates, 1);
    EXPECT_EQ(m_session.monitoringStarts, 0);

    const auto plain = makeDashboard(false);
    plain->startSession();
    // Both models share m_session, so the counts run on: the screenshot count stays at 1 from the
    // first model. No calibration or headset was set, so startSession() starts monitoring without
    // asking canStartSession().
    EXPECT_EQ(m_session.screenshotStates, 1);
    EXPECT_EQ(m_session.monitoringStarts, 1);
}

} // namespace
} // namespace stelvane
