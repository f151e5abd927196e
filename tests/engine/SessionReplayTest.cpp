#include "app/engine/MacSessionManager.h"
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/VirtualScheduler.h"
#include "app/services/MotionManager.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionTable.h"
#include "app/storage/SettingsStore.h"
#include "platform/motion/HeadMotionFeed.h"
#include "platform/motion/ReplayMotionSource.h"
#include "tests/engine/EngineFakes.h"
#include "tests/support/CalibratedSettings.h"
#include "tests/support/LogCapture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The whole road of a sample: a recording played through the real motion manager into a
// session, which falls silent when the recording ends and is stored in a session store file.
TEST(SessionReplayTest, DippingRecordingGivesOneSessionWithFourNudges)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString storePath = folder.filePath(QStringLiteral("Stelvane.store"));
    const Calendar calendar(
        QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US")));

    VirtualScheduler scheduler(Date{740'000'000.0});
    MemoryDefaults defaults;
    SettingsStore settings(defaults);
    settings.setSettings(test::calibratedSettings());

    auto opened = ModelContainer::open(ModelConfiguration::local(storePath));
    ASSERT_TRUE(opened.has_value());
    HistoryStore history((*opened)->mainContext(), scheduler, calendar);
    MotionManager motion(std::make_unique<HeadMotionFeed>(
        std::make_unique<ReplayMotionSource>(QStringLiteral(STELVANE_TEST_DATA "/motion-dips.txt"), 20.0)));
    test::FakeAudio audio;
    test::FakeNotifications notifications;
    MacSessionManager manager(motion, audio, notifications, settings, history, scheduler);
    std::vector<PostureSession> finished;
    manager.setOnSessionFinished([&](const PostureSession& session) { finished.push_back(session); });

    test::LogCapture log;
    manager.startMonitoring();
    ASSERT_TRUE(manager.isMonitoring());
    // Played out at twenty times its pace: the headset then leaves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.lastSampleDate().has_value(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return motion.availability() == MotionAvailability::noDevice; }, 20000));
    QCoreApplication::sendPostedEvents();

    // Two dips held for 20 s: a nudge 5 s in and another 10 s later, each time.
    EXPECT_EQ(manager.warningCount(), 4);
    EXPECT_EQ(audio.cues.size(), 4u);
    EXPECT_EQ(notifications.postureReminders.size(), 4u);
    EXPECT_TRUE(manager.breakDue()) << "four nudges within five minutes ask for a break";

    // No sample for a minute: the session ends by itself and is stored.
    scheduler.advanceSeconds(61.0);
    EXPECT_FALSE(manager.isMonitoring());
    EXPECT_FALSE(motion.isRunning());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(history.revision(), 1);
    EXPECT_EQ(notifications.disconnectNotices, 1);

    // A fresh connection to the file sees exactly that session.
    auto reopened = SqlDatabase::open(storePath, SqlDatabase::OpenMode::readOnly);
    ASSERT_TRUE(reopened.has_value());
    const auto stored = SessionTable::fetch(*reopened, SessionFetch::all());
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 1u);
    const PostureSession& session = stored->front().session;
    EXPECT_EQ(session.id, finished[0].id);
    EXPECT_EQ(session.warningCount, 4);
    // 70 s recorded, less the readings taken while the head moved fast.
    EXPECT_GT(session.totalDuration(), 60.0);
    EXPECT_LT(session.totalDuration(), 70.0);
    EXPECT_GT(session.poorPostureDuration, 20.0);
    EXPECT_GT(session.averageNeckLoadKg, PostureSession::neutralNeckLoadKg);
    EXPECT_EQ(session.samples().size(), manager.series().size());

    // The session's course, as a support case reads it: start, why it stopped, the save; no
    // line per sample.
    const QByteArray category = QByteArrayLiteral("global.orrowin.stelvane.mac.session");
    const QStringList course = log.messagesIn(category, QtInfoMsg);
    ASSERT_EQ(course.size(), 3) << course.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(course[0], QStringLiteral("Session started"));
    EXPECT_EQ(course[1],
        QStringLiteral("Session stopped: no motion for 60 s since the recording motion-dips.txt stopped sending"));
    EXPECT_TRUE(course[2].startsWith(QStringLiteral("Session saved: 6"))) << course[2].toStdString();
    EXPECT_TRUE(course[2].contains(QStringLiteral(", 4 nudges, 0 breaks")));
    EXPECT_TRUE(log.messagesIn(category, QtWarningMsg).isEmpty());
}

} // namespace
} // namespace stelvane
