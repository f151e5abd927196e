/*
 * Builds a working session manager for each test on top of a real session store, with motion and
 * time under the test's control. The constructor opens the store, writes calibrated settings and
 * only then creates the manager, whose callbacks are collected in vectors. Samples carry their own
 * clock, which moves in step with the scheduler.
 */
#include "tests/engine/SessionFixture.h"

#include "app/storage/SessionTable.h"

#include <QTimeZone>

#include <cmath>

namespace stelvane::test {

SessionFixture::SessionFixture(const ModelConfiguration& store)
{
    auto opened = ModelContainer::open(store);
    if (!opened) {
        ADD_FAILURE() << "no session store: " << opened.error().message.toStdString();
        return;
    }
    container = std::move(*opened);
    history = std::make_unique<HistoryStore>(container->mainContext(), scheduler,
        Calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), Qt::Monday, QLocale(QStringLiteral("en_US"))));
    // Done before the manager exists, since it derives its state on construction. Marking the
    // notification question as asked keeps a start from asking it.
    configure([](AppSettings& s) {
        s.baselinePitch = 0.0;
        s.warningDelay = WarningDelay::twoSeconds;
        s.hasRequestedNotificationAuthorization = true;
    });
    manager = std::make_unique<MacSessionManager>(motion, audio, notifications, settings, *history, scheduler);
    manager->setOnMonitoringChanged([this](bool monitoring) { monitoringChanges.push_back(monitoring); });
    manager->setOnSessionFinished([this](const PostureSession& session) { finishedSessions.push_back(session); });
}

void SessionFixture::configure(const std::function<void(AppSettings&)>& change)
{
    AppSettings s = settings.settings();
    change(s);
    settings.setSettings(s);
}

void SessionFixture::sample(double pitch, double dt, GravityVector gravity)
{
    sampleClock += dt;
    // Time passes before the sample is delivered, so timers due by then run first. A dt of 0
    // delivers at the current moment.
    if (dt > 0.0) {
        scheduler.advanceSeconds(dt);
    }
    motion.deliver(PitchSample{
        .pitch = pitch, .gravityX = gravity.x, .gravityY = gravity.y, .gravityZ = gravity.z, .timestamp = sampleClock});
}

void SessionFixture::hold(double pitch, double seconds, double step, GravityVector gravity)
{
    // Rounded because division can fall just short: 0.3 / 0.1 gives 2.9999999999999996, and
    // truncating would lose a sample.
    const auto count = std::llround(seconds / step);
    for (long long i = 0; i < count; ++i) {
        sample(pitch, step, gravity);
    }
}

std::vector<PostureSession> SessionFixture::storedSessions()
{
    std::vector<PostureSession> sessions;
    if (auto fetched = container->mainContext().fetch(SessionFetch::all())) {
        for (const StoredSession& stored : *fetched) {
            sessions.push_back(stored.session);
        }
    }
    return sessions;
}

qint64 SessionFixture::savedRows()
{
    // A failed count becomes -1, so it can't pass for an empty table.
    return SessionTable::rowCount(container->mainContext().database()).value_or(-1);
}

} // namespace stelvane::test
