/*
 * Runs the gallery program as a separate process and compares the pictures it leaves in a
 * temporary folder with the list from galleryEntries(), which the test calls itself. That shared
 * list supplies the expected file names and sizes, so a new entry is covered without a change
 * here. Further tests narrow the run to one picture at double scale and feed it arguments it must
 * refuse.
 */
#include "tools/gallery/Gallery.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

const QString gallery = QStringLiteral(STELVANE_BINARY_DIR "/bin/stelvane-gallery");

struct GalleryRun {
    int exitCode = -1;
    QString err;
};

// Rendering every entry takes minutes on a loaded machine; the program prints a line a picture,
// and only a picture that takes longer than this counts as a hang.
constexpr int stallLimitMs = 60000;

// The limit applies to each wait for output, not to the whole run, so a long run passes as long as
// lines keep coming. Error output stays buffered in the process object until the end.
GalleryRun runGallery(const QStringList& arguments)
{
    QProcess process;
    process.start(gallery, arguments);
    EXPECT_TRUE(process.waitForStarted(stallLimitMs));
    while (process.state() == QProcess::Running) {
        // The wait also returns false when the process ends, so the state is looked at again
        // before this counts as a hang.
        if (!process.waitForReadyRead(stallLimitMs) && process.state() == QProcess::Running) {
            ADD_FAILURE() << "the gallery wrote nothing for " << stallLimitMs << " ms";
            process.kill();
            process.waitForFinished();
            break;
        }
        // The lines serve as a sign of life; their text is dropped.
        process.readAllStandardOutput();
    }
    return GalleryRun{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// A picture with a single colour drew nothing.
bool isBlank(const QImage& image)
{
    // Compares against the top left pixel and stops at the first that differs. The image must not
    // be null, which the caller asserts beforehand.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

TEST(Gallery, WritesEveryEntryInBothAppearances)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The program fails when any picture drew the fallback glyph of an unknown symbol.
    const GalleryRun run = runGallery({QStringLiteral("--out"), out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const std::vector<GalleryEntry> entries = galleryEntries();
    ASSERT_FALSE(entries.empty());
    QSet<QString> names;
    for (const GalleryEntry& entry : entries) {
        for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString name = entry.fileName(scheme);
            SCOPED_TRACE(name.toStdString());
            // With a shared name, one picture would overwrite the other and the checks below would
            // look at the same file twice.
            EXPECT_FALSE(names.contains(name)) << "two entries write the same file";
            names.insert(name);
            const QImage image(QDir(out.path()).filePath(name));
            // Ends the test here, since isBlank() would read pixels of an image that isn't there.
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), entry.size);
            EXPECT_FALSE(isBlank(image));
        }
    }
    // The two appearances differ: the window colour at least.
    const QString first = entries.front().fileName(ColorScheme::light);
    EXPECT_NE(QImage(QDir(out.path()).filePath(first)).pixel(0, 0),
        QImage(QDir(out.path()).filePath(entries.front().fileName(ColorScheme::dark))).pixel(0, 0));
}

TEST(Gallery, RendersOneEntryAtTwiceTheScale)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const GalleryEntry entry = galleryEntries().front();
    // --only takes component and state joined by a slash.
    const GalleryRun run = runGallery({QStringLiteral("--out"), out.path(), QStringLiteral("--appearance"),
        QStringLiteral("dark"), QStringLiteral("--scale"), QStringLiteral("2"), QStringLiteral("--only"),
        entry.component + u'/' + entry.state});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // An entry of 200 by 100 must give a picture of 400 by 200 pixels.
    EXPECT_EQ(QImage(QDir(out.path()).filePath(entry.fileName(ColorScheme::dark))).size(), entry.size * 2);
    // The light picture must be absent: --appearance limits the run to one scheme.
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath(entry.fileName(ColorScheme::light))));
}

TEST(Gallery, RefusesWhatItCannotDo)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    struct Row {
        const char* name;
        QStringList arguments;
    };
    // Apart from the first, the rows name a usable folder, so the refusal must come from the other
    // argument.
    const Row rows[] = {
        {"no folder", {}},
        {"unknown appearance",
            {QStringLiteral("--out"), out.path(), QStringLiteral("--appearance"), QStringLiteral("sepia")}},
        {"scale out of range", {QStringLiteral("--out"), out.path(), QStringLiteral("--scale"), QStringLiteral("9")}},
        {"nothing selected",
            {QStringLiteral("--out"), out.path(), QStringLiteral("--only"), QStringLiteral("nothing")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const GalleryRun run = runGallery(row.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_FALSE(run.err.isEmpty());
    }
}

} // namespace
} // namespace stelvane
