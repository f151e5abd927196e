/*
 * Runs short sessions over fakes and compares what the manager logs about them. Each table row
 * acts out a session on the virtual clock and matches the complete list of info lines, so a
 * missing, extra or reordered line fails. The rows cover several ways a session can end; a last
 * test makes the store refuse the save and expects a warning in place of the saved line.
 */
#include "tests/engine/SessionFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace stelvane {
namespace {

using test::SessionFixture;

const QByteArray sessionCategory = QByteArrayLiteral("global.orrowin.stelvane.mac.session");

struct CourseCase {
    const char* name;
    // Runs after the session was started, so the expected lines begin with the start in each row.
    std::function<void(SessionFixture&)> run;
    QStringList lines;
};

class SessionLogTest : public SessionFixture, public ::testing::WithParamInterface<CourseCase> { };

// Ten seconds of level samples: 21 samples, the first accounting nothing.
void tenSeconds(SessionFixture& f)
{
    // 21 samples 0.5 s apart span 20 steps, which is the 10 s of the saved line; a hold of 10 s
    // would account for 9.5 s.
    f.hold(0.0, 10.5);
}

TEST_P(SessionLogTest, TellsTheCourseOfASessionAtInfoLevel)
{
    // Made before the start so that the start's own line is caught.
    test::LogCapture log;
    manager->startMonitoring();
    GetParam().run(*this);
    EXPECT_EQ(log.messagesIn(sessionCategory, QtInfoMsg), GetParam().lines);
    EXPECT_TRUE(log.messagesIn(sessionCategory, QtWarningMsg).isEmpty());
}

const QString started = QStringLiteral("Session started");
const QString saved = QStringLiteral("Session saved: 10 s monitored, 0 nudges, 0 breaks");

INSTANTIATE_TEST_SUITE_P(Rows, SessionLogTest,
    ::testing::Values(CourseCase{"byTheUser",
                          [](SessionFixture& f) {
                              tenSeconds(f);
                              f.manager->pause(SessionPauseReason::system);
                              f.manager->pause(SessionPauseReason::system); // no change, no line
                              f.manager->resume(SessionPauseReason::system);
                              f.manager->stopMonitoring();
                          },
                          {started, QStringLiteral("Session paused (system)"),
                              QStringLiteral("Session resumed (system)"), QStringLiteral("Session stopped"), saved}},
        CourseCase{"silence",
            [](SessionFixture& f) {
                // The limit of 60 s passes with 1 s to spare. The silent minute isn't counted as
                // monitored: the saved line still says 10 s.
                tenSeconds(f);
                f.wait(61.0);
            },
            {started, QStringLiteral("Session stopped: no motion for 60 s"), saved}},
        CourseCase{"headsetLost",
            [](SessionFixture& f) {
                tenSeconds(f);
                f.motion.currentAvailability = MotionAvailability::noDevice;
                f.wait(61.0);
            },
            {started, QStringLiteral("Session stopped: the headset was lost"), saved}},
        CourseCase{"grace",
            [](SessionFixture& f) {
                // 7 s outlast the 6 s of grace but stay far below the 60 s of silence, so the
                // disconnect is what stops the session.
                tenSeconds(f);
                f.manager->headphonesDidDisconnect();
                f.wait(7.0);
            },
            {started, QStringLiteral("Session stopped: the headphones stayed disconnected for 6 s"), saved}},
        // A tracker or a recording stops sending; only a headset disconnects.
        CourseCase{"graceOfATracker",
            [](SessionFixture& f) {
                f.motion.motionOrigin = HeadMotionOrigin::tracker(4242);
                tenSeconds(f);
                f.manager->headphonesDidDisconnect();
                f.wait(7.0);
            },
            {started,
                QStringLiteral("Session stopped: the head tracker on 127.0.0.1:4242 stopped sending and didn't resume "
                               "within 6 s"),
                saved}},
        CourseCase{"recordingLost",
            [](SessionFixture& f) {
                // The name holds a place marker of QString::arg and must come out unchanged: were
                // the 60 s filled in after the name, the line could read desk60.txt.
                f.motion.motionOrigin = HeadMotionOrigin::recording(QStringLiteral("desk%1.txt"));
                tenSeconds(f);
                f.motion.currentAvailability = MotionAvailability::noDevice;
                f.wait(61.0);
            },
            {started,
                QStringLiteral("Session stopped: no motion for 60 s since the recording desk%1.txt stopped sending"),
                saved}},
        CourseCase{"nothingMonitored", [](SessionFixture& f) { f.manager->stopMonitoring(); },
            {started, QStringLiteral("Session stopped"), QStringLiteral("Session not saved: no time was monitored")}},
        CourseCase{"discarded",
            [](SessionFixture& f) {
                // 10 s were monitored, yet a discard logs neither a stop nor a save.
                tenSeconds(f);
                f.manager->discardSession();
            },
            {started, QStringLiteral("Session discarded")}}),
    [](const ::testing::TestParamInfo<CourseCase>& param) { return std::string(param.param.name); });

class SessionSaveLogTest : public SessionFixture { };

TEST_F(SessionSaveLogTest, AFailedSaveIsLoggedWithTheStoresError)
{
    // A temporary trigger belongs to the connection that made it, so it goes in through the main
    // context's own database. Its message comes back as the store's error in the warning.
    ASSERT_TRUE(container->mainContext()
            .database()
            .execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ZPOSTURESESSION "
                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
            .has_value());
    test::LogCapture log;
    manager->startMonitoring();
    // Without monitored time no save would be tried, and nothing could fail.
    tenSeconds(*this);
    manager->stopMonitoring();
    EXPECT_EQ(log.messagesIn(sessionCategory, QtWarningMsg),
        QStringList{QStringLiteral("Saving the session failed, it stays pending: disk is full")});
    EXPECT_EQ(log.messagesIn(sessionCategory, QtInfoMsg), (QStringList{started, QStringLiteral("Session stopped")}));
}

} // namespace
} // namespace stelvane
