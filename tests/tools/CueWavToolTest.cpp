/*
 * Runs the cue tool as a separate process and judges its result from outside: sox reads back the
 * format and length of the file written for a sound, and a second test checks that an unknown name
 * leaves no file.
 */
#include "app/model/BeepSound.h"
#include "tests/support/Environment.h"
#include "tests/tools/ToolProcess.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

const QString tool = QStringLiteral(STELVANE_BINARY_DIR "/bin/stelvane-cue-wav");

using test::ProcessResult;
using test::run;

struct CueFile {
    BeepSound sound;
    // Length at 44100 Hz: 13'230 frames are 0.3 s. With one channel, the sample count from sox
    // equals it.
    int frames;
};

class CueWavToolTest : public ::testing::TestWithParam<CueFile> { };

TEST_P(CueWavToolTest, WritesTheCueAsAMonoFloatWav)
{
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    STELVANE_REQUIRE_SERVICE(!sox.isEmpty(), "sox");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("cue.wav"));

    const ProcessResult written = run(tool, {toRaw(GetParam().sound), file});
    ASSERT_EQ(written.exitCode, 0) << written.output.toStdString();

    const auto info = [&](const char* option) {
        // run() trims the output, so the newline after the value doesn't spoil the comparison, but
        // it also mixes in error output, so a warning from sox would.
        return run(sox, {QStringLiteral("--i"), QString::fromLatin1(option), file}).output.toStdString();
    };
    EXPECT_EQ(info("-r"), "44100");
    EXPECT_EQ(info("-c"), "1");
    EXPECT_EQ(info("-b"), "32");
    EXPECT_EQ(info("-e"), "Floating Point PCM");
    EXPECT_EQ(info("-s"), std::to_string(GetParam().frames));
}

// The lambda names the cases by sound; GoogleTest needs those names to be unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(Sounds, CueWavToolTest,
    ::testing::Values(CueFile{BeepSound::subtle, 13'230}, CueFile{BeepSound::chime, 10'584},
        CueFile{BeepSound::marimba, 14'112}, CueFile{BeepSound::pluck, 5'292}, CueFile{BeepSound::ping, 7'938},
        CueFile{BeepSound::strong, 17'640}),
    [](const auto& row) { return toRaw(row.param.sound).toStdString(); });

TEST(CueWavToolArguments, RefusesAnUnknownSoundAndWritesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cue.wav"));
    // The capital S counts: the test expects this spelling to be refused.
    const ProcessResult refused = run(tool, {QStringLiteral("Subtle"), file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("unknown sound")));
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
} // namespace stelvane
