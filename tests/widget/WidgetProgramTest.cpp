/*
 * Drives the widget program as a user would, with mouse events and menu actions, and counts how
 * often it asks for the app to be opened. The fixture replaces the clock, the zone watcher, the
 * settings folder and the opening of the app, so nothing real is started there. The last test is
 * separate: it calls startAppBeside on a folder holding a small script that records how it was
 * started.
 */
#include "widget/WidgetProgram.h"

#include "app/foundation/VirtualScheduler.h"
#include "tests/support/FakeClockZoneWatcher.h"
#include "tests/support/TestCalendar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// The program is given the fixture's scheduler, watcher and counter. A test therefore holds it in
// a local variable, which is gone before the fixture is.
class WidgetProgramTest : public ::testing::Test {
protected:
    // The widget program over an empty suite, whose opening of the app only counts.
    std::unique_ptr<WidgetProgram> makeProgram()
    {
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        auto program = std::make_unique<WidgetProgram>(
            WidgetArguments{
                .family = WidgetFamily::systemSmall, .scheme = ColorScheme::light, .renderFile = {}, .help = false},
            WidgetEnvironment{.configDirectory = m_home.path(),
                .bus = QDBusConnection(QString()),
                .locale = locale,
                .calendar = [locale] { return test::calendarIn("Europe/Berlin", Qt::Monday, locale); },
                .openApp = [this] { ++opened; }},
            m_scheduler, m_watcher);
        program->start();
        return program;
    }

    // Goes up by one for each request to open the app.
    int opened = 0;

private:
    QTemporaryDir m_home;
    VirtualScheduler m_scheduler{Date{800'000'000.0}};
    test::FakeClockZoneWatcher m_watcher;
};

TEST_F(WidgetProgramTest, AClickOpensTheAppAndADragOnlyMovesTheWidget)
{
    // Read from Qt rather than fixed, as it can differ between systems. With a distance of 10 the
    // rows travel 0, 9 and 30 pixels.
    const int threshold = QApplication::startDragDistance();
    const struct {
        const char* name;
        int travel; // to the right, between press and release
        bool opens;
    } rows[] = {
        {"a still click", 0, true},
        {"a tremor under the drag distance", threshold - 1, true},
        {"a drag", 3 * threshold, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share the fixture's counter, though each has a new program.
        opened = 0;
        const auto program = makeProgram();
        MacPostureWidgetView& view = program->view();
        const QPoint before = view.pos();
        const QPoint pressed(40, 40);
        const QPoint released = pressed + QPoint(row.travel, 0);
        QTest::mousePress(&view, Qt::LeftButton, {}, pressed);
        QTest::mouseMove(&view, released);
        // Positions are relative to the view, which may have moved under the pointer. Its movement
        // is taken off so that the pointer stays put on the screen: after a drag of 30 the release
        // is at 70 - 30 = 40 in the view.
        QTest::mouseRelease(&view, Qt::LeftButton, {}, released - (view.pos() - before));

        EXPECT_EQ(opened, row.opens ? 1 : 0);
        EXPECT_EQ(view.pos(), row.opens ? before : before + QPoint(row.travel, 0));
    }
}

TEST_F(WidgetProgramTest, ItsMenuOpensTheAppOrClosesTheWidget)
{
    const auto program = makeProgram();
    const QList<QAction*> actions = program->view().actions();
    // Stops the test before the indexes below could run past the list.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open Stelvane"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Close"));
    // With this policy Qt builds the context menu from the widget's actions, so the two above are
    // the whole menu.
    EXPECT_EQ(program->view().contextMenuPolicy(), Qt::ActionsContextMenu);
    actions[0]->trigger();
    EXPECT_EQ(opened, 1);
}

// The program beside the widget, by its absolute path and with no arguments, so that a running
// copy brings its window forward; nothing is started through a shell.
TEST(StartAppBesideTest, StartsTheStelvaneProgramOfTheGivenFolderWithoutArguments)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString record = QDir(bin.path()).filePath(QStringLiteral("started"));
    QFile program(QDir(bin.path()).filePath(QStringLiteral("stelvane")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // Writes its path and its arguments, then marks the record complete.
    program.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s|' \"$0\" \"$#\" > '%1.part' && mv '%1.part' '%1'\n")
            .arg(record)
            .toUtf8());
    // Closed before it is run: this writes out the buffer, and Linux refuses to execute a file
    // still open for writing.
    program.close();
    ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    ASSERT_TRUE(startAppBeside(bin.path()));
    // The script runs in its own process, so its record is waited for. The final name appears only
    // with the mv, when the text is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30'000));
    QFile written(record);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The script's own path, then its argument count of 0.
    EXPECT_EQ(QString::fromUtf8(written.readAll()), program.fileName() + QStringLiteral("|0|"));

    // A folder without the program is reported to the caller as false.
    EXPECT_FALSE(startAppBeside(QDir(bin.path()).filePath(QStringLiteral("missing"))));
}

} // namespace
} // namespace stelvane
