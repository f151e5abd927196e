/*
 * Checks desktop entries by reading them back the way a launcher would: the file is parsed into a
 * name and an argument list per group, and these are compared with the program and its four
 * intents. The same two checks, on launches and on validity, run on the entry inside the built
 * bundle and on one the tool writes for a path full of special characters.
 */
#include "platform/autostart/DesktopEntry.h"
#include "tests/support/Environment.h"
#include "tests/tools/ToolProcess.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

const QString entryTool = QStringLiteral(STELVANE_BINARY_DIR "/bin/stelvane-desktop-entry");
const QString entryTemplate = QStringLiteral(STELVANE_SOURCE_DIR "/cmake/bundle/global.orrowin.stelvane.mac.desktop");
const QString builtEntry
    = QStringLiteral(STELVANE_BINARY_DIR "/Stelvane.app/share/applications/global.orrowin.stelvane.mac.desktop");

using test::ProcessResult;
using test::run;

// Each group's Name and the arguments of its Exec, as a launcher reads them.
struct Launch {
    QString name;
    QStringList arguments;
};

// Keys are the header lines with their brackets, such as "[Desktop Entry]". A file that can't be
// opened gives an empty map, which then fails the caller's comparisons.
QMap<QString, Launch> launchesIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QMap<QString, Launch> launches;
    QString group;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'[')) {
            group = line;
        } else if (line.startsWith(QStringLiteral("Name="))) {
            // Drops the five characters of "Name=". A translated key such as "Name[de]=" doesn't
            // match the test above and is passed over.
            launches[group].name = desktop_entry::unescapeValue(line.sliced(5));
        } else if (line.startsWith(QStringLiteral("Exec="))) {
            // Two layers of escaping come off in this order: first that of the entry's values,
            // then the quoting of the command line. A command that can't be split becomes
            // "(unreadable)", which shows up plainly in the failure text.
            launches[group].arguments = desktop_entry::splitExec(desktop_entry::unescapeValue(line.sliced(5)))
                                            .value_or(QStringList{QStringLiteral("(unreadable)")});
        }
    }
    return launches;
}

void expectLaunches(const QString& entry, const QString& program)
{
    const QMap<QString, Launch> launches = launchesIn(entry);
    // intent("start") gives the program, "--intent" and "start" as three separate arguments.
    const auto intent
        = [&](const char* word) { return QStringList{program, QStringLiteral("--intent"), QString::fromLatin1(word)}; };
    EXPECT_EQ(launches.value(QStringLiteral("[Desktop Entry]")).arguments, QStringList{program});
    const struct {
        const char* group;
        const char* name;
        QStringList arguments;
    } actions[] = {
        {"[Desktop Action start-monitoring]", "Start Monitoring", intent("start")},
        {"[Desktop Action stop-monitoring]", "Stop Monitoring", intent("stop")},
        {"[Desktop Action take-break]", "Take a Break", intent("break")},
        {"[Desktop Action todays-score]", "Today's Score", intent("score")},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.group);
        // A missing group yields an empty Launch, so it fails on both name and arguments.
        const Launch launch = launches.value(QString::fromLatin1(action.group));
        EXPECT_EQ(launch.name, QString::fromLatin1(action.name));
        EXPECT_EQ(launch.arguments, action.arguments);
    }
}

void expectValid(const QString& entry)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    STELVANE_REQUIRE_SERVICE(!validator.isEmpty(), "desktop-file-validate");
    const ProcessResult validated = run(validator, {entry});
    EXPECT_EQ(validated.exitCode, 0);
    // The validator can print warnings and still exit with 0, so its output must be empty too.
    EXPECT_TRUE(validated.output.isEmpty()) << validated.output.toStdString();
}

TEST(DesktopEntryToolTest, TheBundlesEntryRunsItsProgramAndTheFourIntents)
{
    expectLaunches(builtEntry, QStringLiteral(STELVANE_BINARY_DIR "/Stelvane.app/bin/stelvane"));
    expectValid(builtEntry);
}

TEST(DesktopEntryToolTest, AnAwkwardProgramPathIsQuotedSoThatItReadsBackWhole)
{
    QTemporaryDir folder;
    const QString entry = folder.filePath(QStringLiteral("global.orrowin.stelvane.mac.desktop"));
    // Holds spaces, quotes, a dollar sign, a percent sign, backquotes and one backslash. Each has
    // a meaning in an Exec line; a lone percent sign, for one, begins a field code.
    const QString program = QStringLiteral("/opt/My \"Apps\" $HOME 100% `x`\\/Stelvane.app/bin/stelvane");
    const ProcessResult written = run(entryTool, {entryTemplate, program, entry});
    ASSERT_EQ(written.exitCode, 0) << written.output.toStdString();
    expectLaunches(entry, program);
    expectValid(entry);

    const QString relative = folder.filePath(QStringLiteral("relative.desktop"));
    // A relative program path must be refused before the output file is made.
    EXPECT_EQ(run(entryTool, {entryTemplate, QStringLiteral("bin/stelvane"), relative}).exitCode, 1);
    EXPECT_FALSE(QFile::exists(relative));
}

} // namespace
} // namespace stelvane
