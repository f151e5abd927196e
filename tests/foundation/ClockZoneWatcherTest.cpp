#include "app/foundation/ClockZoneWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace stelvane {
namespace {

// A zone link in a folder of its own, replaced the way zone tools replace /etc/localtime.
class ClockZoneWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const char* zone : {"Berlin", "Tokyo"}) {
            QFile file(folder.filePath(QLatin1String(zone)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(zone);
        }
        ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("Berlin")), link()));
    }

    QString link() const { return folder.filePath(QStringLiteral("localtime")); }

    // A new link beside the old one, renamed over it in one step.
    void replaceLink(const char* zone) const
    {
        const QString staged = folder.filePath(QStringLiteral("localtime.new"));
        ASSERT_TRUE(QFile::link(folder.filePath(QLatin1String(zone)), staged));
        ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(link()).constData()), 0);
    }

    QTemporaryDir folder;
};

TEST_F(ClockZoneWatcherTest, ReplacedLinkIsOneZoneChange)
{
    ClockZoneWatcher watcher(link());
    EXPECT_TRUE(watcher.watchesClock());
    ASSERT_TRUE(watcher.watchesZone());
    QSignalSpy zones(&watcher, &ClockZoneWatching::timeZoneChanged);
    QSignalSpy clocks(&watcher, &ClockZoneWatching::clockChanged);

    // Other files coming and going in the folder are not a change.
    QFile other(folder.filePath(QStringLiteral("adjtime")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    replaceLink("Tokyo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return zones.count() > 0; }, 10'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(zones.count(), 1);
    EXPECT_EQ(clocks.count(), 0);
}

TEST_F(ClockZoneWatcherTest, WithoutTheLinkTheZoneIsUnwatched)
{
    const ClockZoneWatcher watcher(folder.filePath(QStringLiteral("no-such-link")));
    EXPECT_FALSE(watcher.watchesZone());
    EXPECT_TRUE(watcher.watchesClock());

    const UnavailableClockZoneWatcher unavailable;
    EXPECT_FALSE(unavailable.watchesZone());
    EXPECT_FALSE(unavailable.watchesClock());
}

} // namespace
} // namespace stelvane
