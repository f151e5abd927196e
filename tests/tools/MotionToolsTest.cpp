/*
 * Tests two command line tools on motion recordings. The tap tool replays a recording, and its
 * printed lines are compared with the readings that parseRecordingLine() finds in the same file;
 * it is also given arguments it must refuse. The fixture generator is run into a temporary folder
 * and its files must equal the committed ones byte for byte, so a change to the generator's output
 * calls for new recordings as well.
 */
#include "platform/motion/MotionRecording.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>

namespace stelvane {
namespace {

const QString binDir = QStringLiteral(STELVANE_BINARY_DIR "/bin/");
const QString dataDir = QStringLiteral(STELVANE_TEST_DATA "/");

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QString& name, const QStringList& arguments)
{
    QProcess process;
    process.start(binDir + name, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << name.toStdString();
    return ToolRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// A file that can't be opened fails the test but still returns, with empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(MotionTapTest, PrintsTheRecordingsSamples)
{
    const ToolRun run = runTool(QStringLiteral("stelvane-motion-tap"),
        {QStringLiteral("--motion-replay"), dataDir + QStringLiteral("motion-dips.txt"),
            QStringLiteral("--motion-replay-speed"), QStringLiteral("200")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    std::vector<DeviceMotion> recorded;
    for (const QByteArray& line : readAll(dataDir + QStringLiteral("motion-dips.txt")).split('\n')) {
        // Two levels: the line must have parsed, and a reading must have come of it. Other lines
        // are left out of the expected count.
        if (const auto parsed = parseRecordingLine(line); parsed && parsed->has_value()) {
            recorded.push_back(**parsed);
        }
    }
    // Trimmed first, as the newline at the end would otherwise split off an empty last line and
    // put the count off by one.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    // The loop below indexes both lists with one counter, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), recorded.size());

    // Group 1 is the time, 2 to 4 are the angles and 5 to 7 the parts of gravity. The anchors
    // reject a line with extra text.
    const QRegularExpression pattern(
        QStringLiteral(R"(^t=(\S+) pitch=(\S+) yaw=(\S+) roll=(\S+) gravity=\((\S+), (\S+), (\S+)\)$)"));
    // Recorded angles are in radians, printed ones in degrees: a recorded pitch of -0.2 must print
    // as about 11.46, with its sign turned.
    constexpr double degrees = 180.0 / std::numbers::pi;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(lines[static_cast<qsizetype>(i)].toStdString());
        const auto match = pattern.match(QString::fromUtf8(lines[static_cast<qsizetype>(i)]));
        ASSERT_TRUE(match.hasMatch());
        const DeviceMotion& reading = recorded[i];
        // Half a unit of the third decimal, so a value rounded to three decimals passes. The 5e-3
        // used for angles does the same for two decimals.
        EXPECT_NEAR(match.captured(1).toDouble(), reading.timestamp, 5e-4);
        // Looking down shows as a positive pitch.
        EXPECT_NEAR(match.captured(2).toDouble(), -reading.attitude.pitch * degrees, 5e-3);
        EXPECT_NEAR(match.captured(3).toDouble(), reading.attitude.yaw * degrees, 5e-3);
        EXPECT_NEAR(match.captured(4).toDouble(), reading.attitude.roll * degrees, 5e-3);
        // Of the gravity values only the middle one is compared; the other two just have to be
        // present.
        EXPECT_NEAR(match.captured(6).toDouble(), reading.gravity.y, 5e-4);
    }
}

TEST(MotionTapTest, ExplainsWhyItCannotRun)
{
    const struct {
        const char* name;
        QStringList arguments;
        // In these rows 2 stands for arguments that are refused and 1 for a recording that can't
        // be played.
        int exitCode;
        const char* message;
    } cases[] = {
        {"missing recording", {QStringLiteral("--motion-replay"), QStringLiteral("/nonexistent.txt")}, 1,
            "unsupported"},
        {"two feeds",
            {QStringLiteral("--motion-replay"), QStringLiteral("/x.txt"), QStringLiteral("--motion-udp"),
                QStringLiteral("5000")},
            2, "not both"},
        {"port out of range", {QStringLiteral("--motion-udp"), QStringLiteral("70000")}, 2, "1 to 65535"},
        {"zero speed", {QStringLiteral("--motion-replay-speed"), QStringLiteral("0")}, 2, "above 0"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ToolRun run = runTool(QStringLiteral("stelvane-motion-tap"), row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_TRUE(run.err.contains(row.message)) << run.err.toStdString();
        // Explanations belong on the error output; a reader of the samples must not find them
        // among the data.
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(MotionFixturesTest, GeneratorReproducesTheCommittedRecordings)
{
    QTemporaryDir folder;
    const QDir out(folder.path());
    // Both folders are made beforehand and passed in this order, tests first and demo second.
    ASSERT_TRUE(out.mkdir(QStringLiteral("tests")) && out.mkdir(QStringLiteral("demo")));
    ASSERT_EQ(runTool(QStringLiteral("stelvane-motion-fixtures"),
                  {out.filePath(QStringLiteral("tests")), out.filePath(QStringLiteral("demo"))})
                  .exitCode,
        0);
    const struct {
        QString name;
        QString committed;
    } files[] = {
        {QStringLiteral("tests/motion-steady.txt"), dataDir + QStringLiteral("motion-steady.txt")},
        {QStringLiteral("tests/motion-dips.txt"), dataDir + QStringLiteral("motion-dips.txt")},
        {QStringLiteral("demo/demo-motion.txt"), QStringLiteral(STELVANE_DATA_DIR "/demo-motion.txt")},
        {QStringLiteral("demo/demo-calibration.json"), QStringLiteral(STELVANE_DATA_DIR "/demo-calibration.json")},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name.toStdString());
        const QByteArray committed = readAll(file.committed);
        // Guards against an empty committed file matching an equally empty generated one.
        EXPECT_FALSE(committed.isEmpty());
        EXPECT_EQ(readAll(out.filePath(file.name)), committed);
    }
    // One folder instead of two is an argument error.
    EXPECT_EQ(runTool(QStringLiteral("stelvane-motion-fixtures"), {folder.path()}).exitCode, 2);
}

} // namespace
} // namespace stelvane
