#include "app/engine/SharedStateController.h"
#include "app/foundation/ClockZoneWatcher.h"
#include "app/foundation/QtScheduler.h"
#include "app/storage/HistoryStore.h"
#include "app/storage/ModelConfiguration.h"
#include "app/storage/ModelContainer.h"
#include "platform/widget_center/DBusWidgetCenter.h"
#include "shared/ScoreBand.h"
#include "tests/engine/LifecycleFakes.h"
#include "tests/support/Environment.h"
#include "tests/support/TestCalendar.h"
#include "widget/WidgetProgram.h"

#include <QDBusConnectionInterface>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

bool containsColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour.rgb()) {
                return true;
            }
        }
    }
    return false;
}

// The app's publisher writes into a temporary suite and signals on the private session bus;
// the widget program, built as its entry builds it, hears the signal and shows the new entry.
TEST(WidgetReloadTest, PublishedSnapshotReachesTheWidgetWindow)
{
    STELVANE_REQUIRE_SERVICE(QDBusConnection::sessionBus().isConnected(), "the session bus");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QtScheduler scheduler;
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // The session below starts minutes before now and must count for today, whenever this runs.
    const Calendar calendar = test::calendarIn(test::zoneNearNoon().constData(), Qt::Monday, locale);

    // The app's side.
    auto opened = ModelContainer::open(ModelConfiguration::temporary());
    ASSERT_TRUE(opened.has_value());
    const std::unique_ptr<ModelContainer> container = std::move(*opened);
    HistoryStore history(container->mainContext(), scheduler, calendar);
    test::FakeSession session;
    SharedStateController publisher(session, history, SharedSnapshotStore::openAppGroup(home.path()), scheduler);
    const DBusWidgetCenter center(QDBusConnection::sessionBus());
    publisher.setReloadTimelines([&center] { center.reloadAllTimelines(); });

    // The widget's side, on a connection of its own.
    const QString connectionName = QStringLiteral("widget-under-test");
    {
        const QDBusConnection widgetBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        ClockZoneWatcher watcher;
        WidgetProgram program(
            WidgetArguments{
                .family = WidgetFamily::systemMedium, .scheme = ColorScheme::light, .renderFile = {}, .help = false},
            WidgetEnvironment{.configDirectory = home.path(),
                .bus = widgetBus,
                .locale = locale,
                .calendar = [calendar] { return calendar; },
                .openApp = {}},
            scheduler, watcher);
        program.start();
        ASSERT_TRUE(program.hearsReloads());
        EXPECT_EQ(program.host().currentEntry().snapshot.date, Date::distantPast());
        // A round trip, so the bus holds the widget's match rule before anything is sent.
        ASSERT_TRUE(widgetBus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());

        const Date start = scheduler.now().addingSeconds(-600);
        PostureSession record{.startDate = start, .endDate = start.addingSeconds(400)};
        record.goodPostureDuration = 260;
        record.poorPostureDuration = 140;
        ASSERT_TRUE(history.insertSessions({record}).has_value());
        publisher.begin();
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.host().currentEntry().snapshot.todayScore == 65; }, 20'000));
        EXPECT_EQ(program.view().content().headline.text, QStringLiteral("65%"));

        const QImage grab = program.view().grab().toImage();
        EXPECT_EQ(grab.size() / grab.devicePixelRatio(), widgetFamilySize(WidgetFamily::systemMedium));
        EXPECT_TRUE(containsColour(grab, Color::scoreBlue.resolved(ColorScheme::light)));

        // A session starts: the publisher writes again (its reloads at most every 2 s).
        session.startedAt = scheduler.now();
        session.good = 45.0;
        session.poor = 5.0;
        session.neckLoadKg = 8.0;
        session.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.view().content().isLive; }, 20'000));
        EXPECT_EQ(program.view().content().headline.text, QStringLiteral("90%"));
        EXPECT_EQ(program.view().content().status.text, QStringLiteral("Monitoring on this computer"));
        EXPECT_EQ(program.view().objectName(), QStringLiteral("MacPostureWidget"));
        EXPECT_EQ(program.view().windowTitle(), QStringLiteral("Posture"));
        publisher.finish();
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

} // namespace
} // namespace stelvane
