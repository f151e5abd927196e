#include "app/engine/MacSessionManager.h"
#include "app/model/SessionSample.h"
#include "app/screen_models/HistoryViewModel.h"
#include "app/storage/ModelContainer.h"
#include "app/storage/SessionBackupTransfer.h"
#include "tests/shell/ContainerFixture.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace stelvane {
namespace {

// The app over a store file, quitting while a large backup import is being written by its
// worker in one transaction that holds the store's write lock.
class QuitDuringImportTest : public test::ContainerFixture {
protected:
    static constexpr int importedCount = 1000;

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        store = ModelContainer::open(ModelConfiguration::local(storePath())).value();
        ASSERT_TRUE(SessionBackupTransfer::writeFile(backupPath(), largeBackup()).has_value());
    }

    QString storePath() const { return m_folder.filePath(QStringLiteral("Stelvane.store")); }
    QString backupPath() const { return m_folder.filePath(QStringLiteral("large.stelvanebackup")); }

    // Sessions of fifty minutes a day apart, each with a full 600-point series.
    QByteArray largeBackup()
    {
        QList<SessionSample> series;
        for (int i = 0; i < 600; ++i) {
            series.append({5.0 * (i + 1), 12.0 + 9.0 * std::sin(i * 0.1), 9.5});
        }
        const QByteArray encoded = SessionSample::encodeSeries(series).value();
        QList<PostureSession> sessions;
        for (int i = 0; i < importedCount; ++i) {
            const Date begin = start.addingSeconds(-86'400.0 * (i + 1));
            sessions.append(PostureSession{.startDate = begin,
                .endDate = begin.addingSeconds(3000.0),
                .goodPostureDuration = 2400.0,
                .poorPostureDuration = 600.0,
                .sampleSeriesData = encoded});
            m_imported.insert(sessions.back().id);
        }
        return SessionBackupTransfer::makeBackupData(sessions, start, QStringLiteral("1.0")).value();
    }

    QTemporaryDir m_folder;
    QSet<QUuid> m_imported;
};

TEST_F(QuitDuringImportTest, TheRunningSessionIsSavedAndTheImportStoresEverySessionOrNone)
{
    auto container = build();
    calibrate(*container);
    container->start();
    container->session().startMonitoring();
    holdLevel(20);
    HistoryViewModel& history = container->history();
    ASSERT_TRUE(history.importBackup(backupPath()));
    // The file is read and checked on the worker, which then starts writing.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return history.importPhase() == HistoryViewModel::ImportPhase::adding; }, 120'000));

    // What quitting runs; the process ends after it, with nothing more from the event loop.
    container->shutdown();
    container.reset();
    store.reset();

    const auto restarted = ModelContainer::open(ModelConfiguration::local(storePath()));
    ASSERT_TRUE(restarted.has_value());
    const auto stored = (*restarted)->mainContext().fetch(SessionFetch::all().withoutSeries());
    ASSERT_TRUE(stored.has_value());
    int imported = 0;
    int running = 0;
    for (const StoredSession& row : *stored) {
        if (m_imported.contains(row.session.id)) {
            ++imported;
        } else {
            ++running;
            EXPECT_NEAR(row.session.totalDuration(), 20.0, 1.0);
        }
    }
    EXPECT_EQ(running, 1);
    EXPECT_TRUE(imported == 0 || imported == importedCount) << imported;
}

} // namespace
} // namespace stelvane
