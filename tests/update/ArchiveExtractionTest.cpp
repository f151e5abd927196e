/*
 * Checks archive extraction against real folders on disk: tars are built in memory or written to a
 * temporary file, unpacked below a destination folder, and compared by content, mode, link target
 * and owner. The fixture makes a temporary folder that holds the destination and a canary beside
 * it, and each extraction gets the destination as an open descriptor. Accepted archives must give
 * exact results, while refused ones must give the expected ArchiveRefusal and leave the
 * surroundings of the destination as they were. Each test gets a fresh fixture, so only loops
 * within a test have to clear up between rounds.
 */
#include "app/update/ArchiveExtraction.h"
#include "app/update/Descriptor.h"

#include "tests/support/TestArchive.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {
namespace {

using test::readAll;
using test::TestArchive;
using test::writeFile;

// Uses lstat, so a link is described itself and not what it points to. The result holds file type
// and permission bits together, and comparing it with S_IFREG | 0755 checks both at once. A failed
// lstat gives 0, which matches no mode expected here.
mode_t modeOf(const QString& path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// A destination folder and, beside it, a canary that no archive may reach.
class ArchiveExtractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test extracts into a
        // folder that was not made.
        ASSERT_TRUE(m_folder.isValid());
        m_destination = m_folder.filePath(QStringLiteral("mount"));
        ASSERT_EQ(::mkdir(QFile::encodeName(m_destination).constData(), 0700), 0);
        m_canary = m_folder.filePath(QStringLiteral("canary"));
        ASSERT_TRUE(writeFile(m_canary, "keep"));
    }

    ArchiveExtraction::Result extract(const QByteArray& archive, const ArchiveExtraction::Limits& limits = {}) const
    {
        // The extraction takes only the raw number, so the descriptor stays in a local that
        // outlives the call.
        const Descriptor destination(::open(QFile::encodeName(m_destination).constData(), O_RDONLY | O_DIRECTORY));
        return ArchiveExtraction::extractBytes(archive, destination.get(), limits);
    }

    QString unpacked(const char* relative) const { return QDir(m_destination).filePath(QString::fromUtf8(relative)); }

    void expectOutsideUntouched() const
    {
        EXPECT_EQ(readAll(m_canary), "keep");
        // entryList sorts by name, so canary comes before mount. An extra file unpacked one level
        // too high makes the lists differ even if the canary kept its content.
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("canary"), QStringLiteral("mount")}));
    }

    QTemporaryDir m_folder;
    QString m_destination;
    QString m_canary;
};

TEST_F(ArchiveExtractionTest, UnpacksFilesFoldersAndLinksWithTheirPermissionBitsOnly)
{
    // The contents take 7 + 4 + 7 = 18 bytes, exactly the byte limit passed below, so one more
    // byte of content here needs a higher limit.
    const QByteArray archive = TestArchive()
                                   .folder("./")
                                   .folder("./Stelvane.app/")
                                   .folder("./Stelvane.app/bin", 0755)
                                   .file("./Stelvane.app/bin/stelvane", "program", 04755)
                                   .folder("./Stelvane.app/share", 01777)
                                   .folder("./Stelvane.app/readonly", 0555)
                                   .file("./Stelvane.app/readonly/data", "data", 0444)
                                   // No folder entry for "lib": it is made on the way.
                                   .file("Stelvane.app/lib/libcue.so.1", "library", 02640)
                                   .link("Stelvane.app/lib/libcue.so", "libcue.so.1")
                                   .link("Stelvane.app/bin/cue", "../lib/libcue.so")
                                   // A folder met again is fine.
                                   .folder("Stelvane.app/bin", 0750)
                                   .finish();
    // Ten entries and eighteen bytes: a total equal to a limit passes.
    ASSERT_TRUE(extract(archive, {.maxBytes = 18, .maxEntries = 11}).has_value());

    EXPECT_EQ(readAll(unpacked("Stelvane.app/bin/stelvane")), "program");
    // The setuid bit of 04755 must be gone, as must the setgid bit of 02640 and the sticky bit of
    // 01777 in the next checks. The other nine bits are compared exactly, so a umask that trimmed
    // 0777 to 0755 would show.
    EXPECT_EQ(modeOf(unpacked("Stelvane.app/bin/stelvane")), S_IFREG | 0755);
    EXPECT_EQ(modeOf(unpacked("Stelvane.app/lib/libcue.so.1")), S_IFREG | 0640);
    EXPECT_EQ(modeOf(unpacked("Stelvane.app/share")), S_IFDIR | 0777);
    // An ordinary user cannot create files in a 0555 folder, yet data lies inside it, so the
    // folder's final mode has to come after its contents. For the same reason the test ends by
    // giving back write permission, without which the temporary folder could not be cleared.
    EXPECT_EQ(modeOf(unpacked("Stelvane.app/readonly")), S_IFDIR | 0555);
    // The archive names bin first with 0755 and again with 0750, and the later entry decides.
    EXPECT_EQ(modeOf(unpacked("Stelvane.app/bin")), S_IFDIR | 0750);
    EXPECT_EQ(readAll(unpacked("Stelvane.app/readonly/data")), "data");
    // symLinkTarget gives an absolute path: ../lib/libcue.so seen from bin is lib/libcue.so.
    // Reading cue then follows two links, first to libcue.so and on to libcue.so.1.
    EXPECT_EQ(QFile::symLinkTarget(unpacked("Stelvane.app/bin/cue")), unpacked("Stelvane.app/lib/libcue.so"));
    EXPECT_EQ(readAll(unpacked("Stelvane.app/bin/cue")), "library");
    struct stat status{};
    ASSERT_EQ(::lstat(QFile::encodeName(unpacked("Stelvane.app/bin/stelvane")).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
    expectOutsideUntouched();
    ::chmod(QFile::encodeName(unpacked("Stelvane.app/readonly")).constData(), 0755);
}

TEST_F(ArchiveExtractionTest, CompressedArchivesUnpackFromTheirFile)
{
    for (const auto compression : {TestArchive::Compression::xz, TestArchive::Compression::gzip}) {
        const QString path = m_folder.filePath(QStringLiteral("release.tar"));
        ASSERT_TRUE(TestArchive(compression).folder("Stelvane.app").file("Stelvane.app/a", "content").writeTo(path));
        const Descriptor destination(::open(QFile::encodeName(m_destination).constData(), O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(ArchiveExtraction::extractFile(path, destination.get()).has_value());
        EXPECT_EQ(readAll(unpacked("Stelvane.app/a")), "content");
        ASSERT_TRUE(QFile::remove(path));
        // Both rounds unpack the same names. Clearing them makes the second check prove that the
        // gzip archive was unpacked, and not find content left by the xz one.
        ASSERT_TRUE(QDir(unpacked("Stelvane.app")).removeRecursively());
    }
}

TEST_F(ArchiveExtractionTest, RefusesTheWholeArchiveAtTheFirstUnsafeEntry)
{
    // The rows' lambdas hold references to these two absolute paths, so both must outlive the
    // table.
    const QByteArray canary = QFile::encodeName(m_canary);
    const QByteArray outside = QFile::encodeName(m_folder.path());
    // In the row with the later link, up points to d/here/../.. before d/here exists. Once d/here
    // points to its own folder, that path goes from d to the destination and then above it. The
    // size row adds both files, 6 + 5 = 11 bytes against a limit of 10, and the last row has 4
    // folders against 3.
    const struct {
        const char* name;
        std::function<void(TestArchive&)> entries;
        ArchiveRefusal refusal;
        ArchiveExtraction::Limits limits = {};
    } rows[] = {
        {"absolute name", [&](TestArchive& a) { a.file(canary, "overwritten"); }, ArchiveRefusal::unsafeName},
        {"parent component", [](TestArchive& a) { a.file("../canary", "overwritten"); }, ArchiveRefusal::unsafeName},
        {"parent deeper down",
            [](TestArchive& a) { a.folder("Stelvane.app").file("Stelvane.app/../../canary", "overwritten"); },
            ArchiveRefusal::unsafeName},
        {"empty name", [](TestArchive& a) { a.file("", "x"); }, ArchiveRefusal::unsafeName},
        {"link named the destination", [](TestArchive& a) { a.link(".", "elsewhere"); }, ArchiveRefusal::unsafeName},
        {"too deep", [](TestArchive& a) { a.file(QByteArray("d/").repeated(64) + "f", "x"); },
            ArchiveRefusal::unsafeName},
        {"link upwards", [](TestArchive& a) { a.folder("Stelvane.app").link("Stelvane.app/out", "../../canary"); },
            ArchiveRefusal::linkEscapes},
        {"absolute link", [&](TestArchive& a) { a.link("out", outside); }, ArchiveRefusal::linkEscapes},
        {"escape through a later link",
            [](TestArchive& a) { a.folder("d").link("up", "d/here/../..").link("d/here", "."); },
            ArchiveRefusal::linkEscapes},
        {"file through a link", [](TestArchive& a) { a.folder("real").link("alias", "real").file("alias/f", "x"); },
            ArchiveRefusal::throughLink},
        {"file over a file", [](TestArchive& a) { a.file("f", "first").file("f", "second"); },
            ArchiveRefusal::throughLink},
        {"file over a link", [](TestArchive& a) { a.file("f", "first").link("l", "f").file("l", "second"); },
            ArchiveRefusal::throughLink},
        {"folder over a file", [](TestArchive& a) { a.file("f", "first").folder("f"); }, ArchiveRefusal::throughLink},
        {"hard link", [&](TestArchive& a) { a.hardLink("h", canary); }, ArchiveRefusal::forbiddenType},
        {"character device", [](TestArchive& a) { a.special("dev", AE_IFCHR); }, ArchiveRefusal::forbiddenType},
        {"pipe", [](TestArchive& a) { a.special("pipe", AE_IFIFO); }, ArchiveRefusal::forbiddenType},
        {"too large", [](TestArchive& a) { a.file("a", "123456").file("b", "12345"); }, ArchiveRefusal::tooLarge,
            {.maxBytes = 10}},
        {"too many entries", [](TestArchive& a) { a.folder("a").folder("b").folder("c").folder("d"); },
            ArchiveRefusal::tooManyEntries, {.maxEntries = 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestArchive archive;
        row.entries(archive);
        const QByteArray bytes = archive.finish();
        // An empty array would be refused too, as unreadable, so a failure to build the archive is
        // caught here first.
        ASSERT_FALSE(bytes.isEmpty());
        const auto result = extract(bytes, row.limits);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), row.refusal);
        expectOutsideUntouched();
        // Rows reuse names such as f and a, and entries ahead of the refused one may already be on
        // disk, so each row starts with an empty destination.
        ASSERT_TRUE(QDir(m_destination).removeRecursively());
        ASSERT_EQ(::mkdir(QFile::encodeName(m_destination).constData(), 0700), 0);
    }
}

TEST_F(ArchiveExtractionTest, DataThatIsNoTarArchiveIsUnreadable)
{
    const QByteArray tar = TestArchive().file("a", QByteArray(2000, 'x')).finish();
    // The content alone is 2000 bytes, so a cut at 1100 leaves the file incomplete whatever room
    // its header takes.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("PK\x03\x04 not a tar"), tar.left(1100)}) {
        const auto result = extract(bytes);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), ArchiveRefusal::unreadable);
    }
    expectOutsideUntouched();
}

} // namespace
} // namespace stelvane
