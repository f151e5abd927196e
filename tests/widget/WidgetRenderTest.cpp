/*
 * Runs the built stelvane-widget program as a separate process and judges it by its exit code, its
 * output and the files it leaves. Scenes are saved as snapshots into a temporary configuration
 * folder, which the program is pointed to through its environment, and the pictures it renders are
 * then loaded and checked for size and colour. Other tests give it wrong arguments, or ask for
 * help and version with no display. Processes are begun by startWidget and collected by finish,
 * which lets several run at once.
 */
#include "app/foundation/Date.h"
#include "shared/Color.h"
#include "shared/SharedSnapshotStore.h"
#include "tests/support/TestCalendar.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stelvane {
namespace {

// Runs stelvane-widget with its configuration folder in `home`.
struct RunResult {
    // Stays at -1 for a run that did not end normally.
    int exitCode = -1;
    QString errors;
};

// Started at once, so the pictures of one scene render side by side.
std::unique_ptr<QProcess> startWidget(const QString& home, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    // Starts from the caller's environment, so the program still finds its libraries, and changes
    // only what the test must control.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // --render needs no display
    // The scenes are dated minutes before now and must stay on today's date.
    environment.insert(QStringLiteral("TZ"), QString::fromLatin1(test::zoneNearNoon()));
    process->setProcessEnvironment(environment);
    // Returns without waiting. The caller passes the process to finish; a QProcess destroyed while
    // running kills its program.
    process->start(QStringLiteral(STELVANE_WIDGET_PROGRAM), arguments);
    return process;
}

// Call it once for each process: waitForFinished also returns false for a process that has already
// ended. A program that could not be started, crashed or ran out of time gives the same -1 result.
RunResult finish(QProcess& process)
{
    // Generous: this proves the program ends, not how fast (the machine may be very busy).
    if (!process.waitForFinished(240'000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // Waits for the killed process to go, so that it is not still running when its QProcess is
        // destroyed.
        process.waitForFinished();
        return RunResult{-1, QStringLiteral("did not finish")};
    }
    return RunResult{process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

RunResult runWidget(const QString& home, const QStringList& arguments)
{
    // The temporary process lives to the end of this statement, so it outlasts the call that waits
    // for it.
    return finish(*startWidget(home, arguments));
}

Date now()
{
    return Date::fromDateTime(QDateTime::currentDateTimeUtc());
}

// One state of the widget to be drawn. The name goes into the picture's file name, so it must be
// unique among the scenes.
struct Scene {
    const char* name;
    // Built just before the run, from now.
    std::optional<SharedSnapshot> (*snapshot)();
    // A score-band colour the headline must show, when the scene has one.
    std::optional<DynamicColor> headline;
};

// Leaves the suite unwritten, as before the app has saved anything.
std::optional<SharedSnapshot> nothingStored()
{
    return std::nullopt;
}

// 84 lies in the green band, which begins at 80.
std::optional<SharedSnapshot> today()
{
    return SharedSnapshot{.date = now().addingSeconds(-60), .todayScore = 84, .currentStreak = 6};
}

// 62 lies in the blue band, from 55 to 79.
std::optional<SharedSnapshot> graceDay()
{
    return SharedSnapshot{.date = now().addingSeconds(-60), .todayScore = 62, .currentStreak = 3, .usedGraceDay = true};
}

// The quality of 0.862 shows as 86% in green, while the day's score of 71 would be blue, so the
// headline's colour tells which of the two was drawn.
std::optional<SharedSnapshot> live()
{
    const Date at = now().addingSeconds(-20);
    return SharedSnapshot{.date = at,
        .todayScore = 71,
        .currentStreak = 4,
        .isMonitoring = true,
        .sessionStart = at.addingSeconds(-1800),
        .sessionQuality = 0.862,
        .sessionNeckLoadKg = 12.2};
}

std::optional<SharedSnapshot> livePaused()
{
    SharedSnapshot snapshot = *live();
    snapshot.isPaused = true;
    // Moves the headline from the green of live() to blue, at 60%.
    snapshot.sessionQuality = 0.6;
    return snapshot;
}

std::optional<SharedSnapshot> liveWithoutLoad()
{
    SharedSnapshot snapshot = *live();
    snapshot.sessionNeckLoadKg.reset();
    // 41% is orange, unlike the blue of the day's 71, so the quality must still lead when the load
    // is absent.
    snapshot.sessionQuality = 0.41;
    return snapshot;
}

// Written as the session starts: no sample yet, so neither a score nor a load.
std::optional<SharedSnapshot> sessionStart()
{
    // With no quality yet the headline is a dash, in the blue of the day's 71.
    const Date at = now().addingSeconds(-1);
    return SharedSnapshot{.date = at, .todayScore = 71, .currentStreak = 4, .isMonitoring = true, .sessionStart = at};
}

std::optional<SharedSnapshot> staleMonitoring()
{
    SharedSnapshot snapshot = *live();
    // Fifteen minutes old but still marked as monitoring. The quality left in it would be green;
    // the blue expected for this scene comes from the day's 71, so the stale session must be
    // ignored.
    snapshot.date = now().addingSeconds(-900);
    return snapshot;
}

const Scene scenes[] = {
    {"empty", nothingStored, std::nullopt},
    {"today", today, Color::goodGreen},
    {"grace-day", graceDay, Color::scoreBlue},
    {"live", live, Color::goodGreen},
    {"live-paused", livePaused, Color::scoreBlue},
    {"live-without-load", liveWithoutLoad, Color::cautionOrange},
    {"session-start", sessionStart, Color::scoreBlue},
    {"monitoring-stale", staleMonitoring, Color::scoreBlue},
};

// Counts exact matches only; blended pixels at the edges of the text are left out.
int countColour(const QImage& image, const QColor& colour)
{
    int count = 0;
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == wanted ? 1 : 0;
        }
    }
    return count;
}

// Every scene in both families and both schemes, left in build/test/widget-renders for a
// person to look at.
TEST(WidgetRenderTest, DrawsEverySceneInBothFamiliesAndSchemes)
{
    const QDir out(QStringLiteral(STELVANE_BINARY_DIR "/widget-renders"));
    // The path "." makes the folder itself, and succeeds if it is already there.
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    // The sizes are written out here as numbers, so a change to the program's own sizes is
    // noticed.
    const struct {
        const char* name;
        QSize size;
    } families[] = {{"small", QSize(170, 170)}, {"medium", QSize(364, 170)}};
    const struct {
        const char* name;
        ColorScheme scheme;
    } schemes[] = {{"light", ColorScheme::light}, {"dark", ColorScheme::dark}};

    for (const Scene& scene : scenes) {
        // A new folder for each scene, so that the empty one finds nothing from another. It is
        // declared before the pictures and so outlives their processes, which read from it.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        if (const auto snapshot = scene.snapshot()) {
            // Saved before any process of the scene starts.
            SharedSnapshotStore::openAppGroup(home.path()).save(*snapshot);
        }
        struct Picture {
            QString file;
            QSize size;
            ColorScheme scheme;
            std::unique_ptr<QProcess> process;
        };
        // The first loop starts all four processes and the second collects them, so they run side
        // by side.
        std::vector<Picture> pictures;
        for (const auto& family : families) {
            for (const auto& scheme : schemes) {
                const QString file = out.filePath(QStringLiteral("%1-%2-%3.png")
                        .arg(QLatin1String(scene.name), QLatin1String(family.name), QLatin1String(scheme.name)));
                // Removes the picture of an earlier run; otherwise a program that wrote nothing
                // could pass with the old file.
                QFile::remove(file);
                pictures.push_back(Picture{file, family.size, scheme.scheme,
                    startWidget(home.path(),
                        {QStringLiteral("--render"), file, QStringLiteral("--family"), QLatin1String(family.name),
                            QStringLiteral("--scheme"), QLatin1String(scheme.name)})});
            }
        }
        for (Picture& picture : pictures) {
            SCOPED_TRACE(picture.file.toStdString());
            const RunResult run = finish(*picture.process);
            // On a failure the test returns here, and destroying the vector ends the processes
            // still running.
            ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
            const QImage image(picture.file);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), picture.size);
            // The empty scene names no band colour, so only its size is checked.
            if (scene.headline) {
                EXPECT_GT(countColour(image, scene.headline->resolved(picture.scheme)), 40);
            }
        }
    }
}

// Each row must end with an error code and a message under the program's name. The first four name
// a file that could be written, so it is the argument that has to be refused; the last has good
// arguments but a folder that does not exist.
TEST(WidgetRenderTest, RefusesWrongArgumentsAndUnwritableFiles)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("widget.png"));
    const struct {
        const char* name;
        QStringList arguments;
    } rows[] = {
        {"UnknownFamily", {QStringLiteral("--render"), file, QStringLiteral("--family"), QStringLiteral("large")}},
        {"UnknownScheme", {QStringLiteral("--render"), file, QStringLiteral("--scheme"), QStringLiteral("blue")}},
        {"UnknownOption", {QStringLiteral("--render"), file, QStringLiteral("--size"), QStringLiteral("2")}},
        {"StrayArgument", {QStringLiteral("--render"), file, QStringLiteral("extra")}},
        {"NoFolder", {QStringLiteral("--render"), home.filePath(QStringLiteral("missing/widget.png"))}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RunResult run = runWidget(home.path(), row.arguments);
        EXPECT_NE(run.exitCode, 0);
        // Also catches a run that never ended: its -1 passes the line above, but its "did not
        // finish" lacks this prefix.
        EXPECT_TRUE(run.errors.startsWith(QStringLiteral("stelvane-widget: "))) << run.errors.toStdString();
    }
    // The rows share this path, so one check after the loop covers them all.
    EXPECT_FALSE(QFile::exists(file));
    // Reading a missing suite created nothing.
    EXPECT_FALSE(QFile::exists(home.filePath(SharedSnapshotStore::suiteName.toString() + QStringLiteral(".conf"))));
}

// Help and version need no display: without one, building the window system aborts.
TEST(WidgetCommandLineTest, AnswersHelpAndVersionWithoutADisplay)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const struct {
        QStringList arguments;
        // Text that must occur somewhere in the output: a part of the help, but the whole line for
        // the version.
        QByteArray output;
    } rows[] = {
        {{QStringLiteral("--help")}, "--family <FAMILY>"},
        {{QStringLiteral("--version")}, "stelvane-widget " STELVANE_VERSION "\n"},
        {{QStringLiteral("-v")}, "stelvane-widget " STELVANE_VERSION "\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        // Removes both the display addresses and any platform chosen by the caller, which could
        // otherwise let the window system start after all.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            environment.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(STELVANE_WIDGET_PROGRAM), row.arguments);
        ASSERT_TRUE(process.waitForFinished(240'000));
        // Read before the checks so that a failure can show what the program said.
        const QByteArray errors = process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
        const QByteArray output = process.readAllStandardOutput();
        EXPECT_TRUE(output.contains(row.output)) << output.toStdString();
    }
    // Answering help or version must not write any settings.
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

} // namespace
} // namespace stelvane
