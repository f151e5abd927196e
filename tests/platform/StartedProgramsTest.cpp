/*
 * Checks that programs started on the user's behalf run in the environment handed to
 * ProgramStarter, not in the test process's own. Two recording programs sit in a temporary bin
 * folder at the head of a prepared PATH, and one ProgramStarter built on that environment is
 * shared by the autostart entry and the notification center. Each row triggers one start, then
 * compares what the matching recorder saw with what was asked for. A last start, of a program that
 * does not exist, has to come back as an error.
 */
#include "platform/autostart/XdgAutostartEntry.h"
#include "platform/notifications/FreedesktopNotificationCenter.h"
#include "platform/programs/ProgramStarter.h"
#include "tests/support/QStringPrinter.h"
#include "tests/support/RecordingProgram.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace stelvane;

// Every program started for the user is found on the PATH of the environment it is given and
// gets that environment, whatever this process's own has become (the demo points its folders
// into a profile of its own).
TEST(StartedPrograms, EachIsFoundAndStartedInTheEnvironmentGiven)
{
    // Declared first, so it is destroyed last: the folder stays in place until the recorders and
    // everything that may start them are gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    test::RecordingProgram opener(bin, QStringLiteral("xdg-open"));
    test::RecordingProgram settings(bin, QStringLiteral("gnome-control-center"));
    ASSERT_TRUE(opener.isReady() && settings.isReady());

    QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
    // The folder goes in front, so the recorders are found before an installed xdg-open or
    // gnome-control-center.
    user.insert(QStringLiteral("PATH"), bin + u':' + user.value(QStringLiteral("PATH")));
    // These values differ from the process's own, so a child that merely inherited the process
    // environment would fail the comparison in the loop. The space and the apostrophe have to
    // arrive unchanged too.
    user.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("user's config")));
    user.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("user's data")));
    const ProgramStarter programs(user);
    // Deliberately not the XDG_CONFIG_HOME set above: the folder that is opened follows this
    // argument, while the program that opens it still gets the user's value.
    const QString profileConfig = dir.filePath(QStringLiteral("profile config"));
    XdgAutostartEntry autostart(profileConfig, QStringLiteral("/opt/Stelvane/bin/stelvane"), programs);
    // Nothing in this test connects a bus under this name, so the center has no connection to work
    // with. Opening the settings has to be possible from the desktop name and the program on the
    // PATH alone.
    FreedesktopNotificationCenter notifications(
        QDBusConnection(QStringLiteral("stelvane-no-bus")), {QStringLiteral("GNOME")}, programs);
    ASSERT_TRUE(notifications.canOpenSettings());

    const struct {
        const char* name;
        std::function<void()> start;
        test::RecordingProgram& program;
        QStringList arguments;
    } rows[] = {
        {"an address", [&] { EXPECT_TRUE(programs.open(QUrl(QStringLiteral("https://orrowin.global/help/")))); },
            opener, {QStringLiteral("https://orrowin.global/help/")}},
        {"the autostart folder", [&] { autostart.openSystemSettings(); }, opener,
            {QUrl::fromLocalFile(profileConfig + QStringLiteral("/autostart")).toString(QUrl::FullyEncoded)}},
        {"the notification settings", [&] { notifications.openSettings(); }, settings,
            {QStringLiteral("notifications")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.start();
        // The program runs as a separate process, so its record arrives some time after start()
        // returns. The opener serves two rows, and waiting here keeps their starts apart.
        const auto started = row.program.waitForStart();
        ASSERT_TRUE(started.has_value());
        EXPECT_EQ(started->program, row.program.path());
        EXPECT_EQ(started->arguments, row.arguments);
        for (const QString& name : {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME")}) {
            EXPECT_EQ(started->environment.value(name), user.value(name)) << name.toStdString();
        }
    }

    // The folder exists and only the file is missing, so the failure is the start itself; it has
    // to be returned with some text rather than pass unnoticed.
    const auto missing = programs.start(QDir(bin).filePath(QStringLiteral("missing")), {});
    ASSERT_FALSE(missing.has_value());
    EXPECT_FALSE(missing.error().isEmpty());
}
