/*
 * Checks a release download end to end against a local HTTPS server, then tests the file writer
 * and the file hash beneath it on their own. The fixture starts the server and builds options and
 * a manifest that both carry its port, so they can only be made once it listens. The usual order
 * is to set the served response, run the download through a helper that waits for the asynchronous
 * answer, then compare the result with the folders left under the update root and the requests the
 * server saw. The writer and hash tests need no server and work directly on temporary files.
 */
#include "app/update/UpdateDownload.h"
#include "app/update/UpdateFolders.h"
#include "app/update/UpdateNetwork.h"
#include "tests/support/AnswerOf.h"
#include "tests/support/FileModes.h"
#include "tests/support/TestAuthority.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpsServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace stelvane {
namespace {

using namespace std::chrono_literals;
using test::readAll;
using test::TestAuthority;
using test::TestHttpsServer;
using test::TestResponse;
using test::writeFile;
using UpdateDownload::Result;

// Twice the default idle timeout of 30 s, so a stalled transfer reports its own failure before the
// wait gives up.
constexpr int answerWaitMs = 60'000;
const QByteArray releasePath = "/downloads/Stelvane-1.2.0.tar.xz";

// Gives lower-case digits; the test of digest case makes the upper-case form from it.
QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Uses lstat so that a link reports its own mode and not its target's. The mask keeps the set-id
// and sticky bits too, so a comparison with 0700 is exact. A path that can't be read gives 0,
// which fails such a comparison.
mode_t permissionsOf(const QString& path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Either the path of the downloaded file or the raw name of the failure, for assertion messages.
std::string describeResult(const Result& result)
{
    return result ? result->toStdString() : toRaw(result.error()).toStdString();
}

class UpdateDownloadTest : public ::testing::Test {
protected:
    // The order matters: the server needs the authority's configuration, and its port is known
    // only after listen(). The update root is just named here, not created, so tests can check
    // whether a download made it.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        auto authority = TestAuthority::make();
        ASSERT_TRUE(authority.has_value());
        m_authority = std::move(*authority);
        m_server = std::make_unique<TestHttpsServer>(m_authority.serverConfiguration());
        ASSERT_TRUE(m_server->listen()) << m_server->errorString().toStdString();
        m_root = m_folder.filePath(QStringLiteral("cache/global.orrowin.stelvane.mac/updates"));
        m_release = readAll(QStringLiteral(STELVANE_TEST_DATA "/update/Stelvane-fixture.tar.xz"));
        ASSERT_FALSE(m_release.isEmpty());
    }

    // The client trusts the test authority, and the session is tied to the address and port the
    // manifest uses. A test that expects a stall passes a shorter idle time.
    UpdateDownload::Options options(std::chrono::milliseconds idle = 30s) const
    {
        UpdateDownload::Options result;
        result.session = UpdateNetwork::downloadSessionOptions(
            m_authority.clientConfiguration(), UpdateEndpoint{QStringLiteral("127.0.0.1"), m_server->port()});
        result.session.idleTimeout = idle;
        result.root = m_root;
        return result;
    }

    // The version doesn't change the URL, which keeps pointing at the served path, so a row with
    // an odd version differs from a good manifest in that one field.
    UpdateManifest manifest(const QString& digest, const QString& version = QStringLiteral("1.2.0")) const
    {
        UpdateManifest result;
        result.version = version;
        result.url = QUrl(
            QStringLiteral("https://127.0.0.1:%1%2").arg(m_server->port()).arg(QString::fromLatin1(releasePath)));
        result.sha256 = digest;
        return result;
    }

    // Blocks until the download answers or the wait runs out. No test expects the swap failure, so
    // it marks a missing answer and can't be taken for a real result.
    static Result download(const UpdateManifest& manifest, const UpdateDownload::Options& options)
    {
        const auto answer = test::answerOf<Result>(
            [&](QObject* context, std::function<void(Result)> done) {
                UpdateDownload::download(manifest, options, context, std::move(done));
            },
            answerWaitMs);
        return answer.value_or(std::unexpected(InstallFailure::swap));
    }

    Result download(const UpdateManifest& manifest) const { return download(manifest, options()); }

    // Hidden and system entries count too, so a leftover dot file or broken link would be seen. A
    // root that doesn't exist gives an empty list, the same as an empty root.
    QStringList entriesInRoot() const
    {
        return QDir(m_root).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order: the server stops before the authority goes, and the
    // temporary folder is removed last.
    QTemporaryDir m_folder;
    TestAuthority m_authority;
    std::unique_ptr<TestHttpsServer> m_server;
    QString m_root;
    QByteArray m_release;
};

TEST_F(UpdateDownloadTest, DownloadsTheReleaseUnderItsNameIntoAPrivateFolder)
{
    struct Row {
        const char* name;
        bool declareLength;
        bool upperCaseDigest;
    };
    const Row rows[] = {
        {"declared length, upper-case digest", true, true},
        {"undeclared length, lower-case digest", false, false},
    };
    // The first row runs without an update root; the second finds the one the first left behind,
    // so both starting points are covered.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_server->serve(releasePath, TestResponse{200, m_release, row.declareLength, {}, std::nullopt});
        const QString digest = sha256Hex(m_release);
        const Result result = download(manifest(row.upperCaseDigest ? digest.toUpper() : digest));
        ASSERT_TRUE(result.has_value()) << describeResult(result);

        const QFileInfo file(*result);
        EXPECT_EQ(file.fileName(), u"Stelvane-1.2.0.tar.xz");
        const QFileInfo folder(file.absolutePath());
        EXPECT_EQ(folder.absolutePath(), QFileInfo(m_root).absoluteFilePath());
        // The folder name ends in an upper-case UUID without braces: groups of 8, 4, 4, 4 and 12
        // digits. The anchors reject anything before or after it.
        EXPECT_TRUE(folder.fileName().contains(
            QRegularExpression(QStringLiteral("^stelvane-update-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))))
            << folder.fileName().toStdString();
        EXPECT_EQ(readAll(*result), m_release);
        EXPECT_EQ(permissionsOf(m_root), 0700U);
        EXPECT_EQ(permissionsOf(folder.absoluteFilePath()), 0700U);
        // Discarding the file's path must take its whole private folder along, which leaves the
        // root empty for the next row.
        UpdateFolders::discard(*result, m_root);
        EXPECT_TRUE(entriesInRoot().isEmpty());
    }
    // One request for each row: the size isn't asked for separately and nothing is fetched twice.
    EXPECT_EQ(m_server->requests().size(), 2);
}

TEST_F(UpdateDownloadTest, RefusesAnUnusableManifestBeforeTouchingDiskOrNetwork)
{
    const QString digest = sha256Hex(m_release);
    struct Row {
        const char* name;
        UpdateManifest manifest;
    };
    // Each variant starts as a valid manifest and has one field spoiled, so the refusal can only
    // come from that field.
    UpdateManifest plainHttp = manifest(digest);
    plainHttp.url.setScheme(QStringLiteral("http"));
    UpdateManifest otherPort = manifest(digest);
    otherPort.url.setPort(443);
    UpdateManifest noDigest = manifest(digest);
    noDigest.sha256.reset();
    // The first two digests keep the right length of 64 and fail on their last character alone.
    // U+FF10 is a digit to Unicode but not a hexadecimal digit, so a check based on Unicode digit
    // classes would let it through.
    const Row rows[] = {
        {"one non-hexadecimal character", manifest(digest.left(63) + u'g')},
        {"a full-width digit", manifest(digest.left(63) + QChar(0xFF10))},
        {"63 digits", manifest(digest.left(63))},
        {"no digest", noDigest},
        {"plain http", plainHttp},
        {"another port", otherPort},
        {"a version with a path in it", manifest(digest, QStringLiteral("1.2/../../x"))},
        {"a pre-release version", manifest(digest, QStringLiteral("1.2-beta"))},
    };
    // A good response is ready, so a manifest that slipped through would download successfully
    // instead of failing for some other reason.
    m_server->serve(releasePath, TestResponse{200, m_release, true, {}, std::nullopt});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Result result = download(row.manifest);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), InstallFailure::checksum);
    }
    // Checked after all the rows: not one of them reached the server or created the root.
    EXPECT_TRUE(m_server->requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_root));
}

TEST_F(UpdateDownloadTest, AFailedDownloadLeavesNoFolder)
{
    const QString digest = sha256Hex(m_release);
    const QByteArray port = QByteArray::number(m_server->port());
    struct Row {
        const char* name;
        TestResponse response;
        InstallFailure expected;
    };
    // The 206 row sends the complete, correct body, so only its status can fail it. The redirect
    // leads to the same port under another host name. The limit is 200 MiB, 200 * 1024 * 1024 =
    // 209715200 bytes, and the declared length is that plus one. The last two rows transfer
    // without trouble and fail only when the digest is compared.
    const Row rows[] = {
        {"206", TestResponse{206, m_release, true, {}, std::nullopt}, InstallFailure::download},
        {"304", TestResponse{304, {}, true, {}, std::nullopt}, InstallFailure::download},
        {"404", TestResponse{404, "not here", true, {}, std::nullopt}, InstallFailure::download},
        {"a redirect to another host",
            TestResponse::redirect(302, "https://localhost:" + port + "/downloads/Stelvane-1.2.0.tar.xz"),
            InstallFailure::download},
        {"a server that stops sending", TestResponse{200, m_release, true, {}, 100}, InstallFailure::download},
        // The server sends the head only: an answer that waited for the body would time out.
        {"a declared length one byte over the limit",
            TestResponse{200, {}, false, {{"Content-Length", "209715201"}}, 0}, InstallFailure::tooLarge},
        {"another body than the digest's", TestResponse{200, m_release + 'x', true, {}, std::nullopt},
            InstallFailure::checksum},
        {"an empty body against another digest", TestResponse{200, {}, true, {}, std::nullopt},
            InstallFailure::checksum},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_server->serve(releasePath, row.response);
        // The row that stops after 100 bytes ends through the idle timeout, so 2 s keeps the test
        // short.
        const Result result = download(manifest(digest), options(2s));
        ASSERT_FALSE(result.has_value()) << describeResult(result);
        EXPECT_EQ(result.error(), row.expected);
        EXPECT_EQ(entriesInRoot(), QStringList());
    }
}

// Zero bytes are a valid download when the manifest's digest is that of empty input; the file is
// still created and kept.
TEST_F(UpdateDownloadTest, AnEmptyBodyIsHashedLikeAnyOther)
{
    m_server->serve(releasePath, TestResponse{200, {}, true, {}, std::nullopt});
    const Result result = download(manifest(sha256Hex({})));
    ASSERT_TRUE(result.has_value()) << describeResult(result);
    EXPECT_TRUE(QFileInfo(*result).isFile());
    EXPECT_EQ(QFileInfo(*result).size(), 0);
}

TEST_F(UpdateDownloadTest, TwoDownloadsUseTwoFoldersAndAFailedOneLeavesOnlyThem)
{
    m_server->serve(releasePath, TestResponse{200, m_release, true, {}, std::nullopt});
    const Result first = download(manifest(sha256Hex(m_release)));
    const Result second = download(manifest(sha256Hex(m_release)));
    // The server still sends the same release, so this one fails on its digest after a full
    // transfer, while the two earlier folders are in place.
    const Result failed = download(manifest(sha256Hex("another release")));
    ASSERT_TRUE(first.has_value()) << describeResult(first);
    ASSERT_TRUE(second.has_value()) << describeResult(second);
    EXPECT_EQ(failed, Result(std::unexpected(InstallFailure::checksum)));

    const QString firstFolder = QFileInfo(*first).absolutePath();
    const QString secondFolder = QFileInfo(*second).absolutePath();
    EXPECT_NE(firstFolder, secondFolder);
    QStringList expected{QFileInfo(firstFolder).fileName(), QFileInfo(secondFolder).fileName()};
    // The folder names are random, so their order is unknown. entryList() sorts by name, and
    // sorting here makes the two lists comparable.
    expected.sort();
    EXPECT_EQ(entriesInRoot(), expected);
}

TEST_F(UpdateDownloadTest, MakesItsOwnUpdateRootPrivateAndDownloads)
{
    m_server->serve(releasePath, TestResponse{200, m_release, true, {}, std::nullopt});
    // The first three modes give group or others some access that must be taken away. 0500 is the
    // opposite case: the owner lacks write permission, which must be added before a folder can be
    // made inside.
    for (const unsigned mode : {0770U, 0704U, 0755U, 0500U}) {
        SCOPED_TRACE(::testing::Message() << std::oct << mode);
        // The mode is written in base 8, so 0770 gives "root-770" and each mode gets its own root.
        const QString root = m_folder.filePath(QStringLiteral("root-%1").arg(mode, 0, 8));
        ASSERT_TRUE(test::makeFolderWithMode(root, mode));
        UpdateDownload::Options repaired = options();
        repaired.root = root;
        const Result result = download(manifest(sha256Hex(m_release)), repaired);
        ASSERT_TRUE(result.has_value()) << describeResult(result);
        EXPECT_EQ(readAll(*result), m_release);
        EXPECT_EQ(permissionsOf(root), 0700U);
    }
}

TEST_F(UpdateDownloadTest, RefusesAnUpdateRootThatIsALinkOrAnotherUsers)
{
    m_server->serve(releasePath, TestResponse{200, m_release, true, {}, std::nullopt});
    const QString target = m_folder.filePath(QStringLiteral("elsewhere"));
    // Any id other than the effective one will do; no such account has to exist.
    const uid_t somebodyElse = ::geteuid() + 1;
    struct Row {
        const char* name;
        std::function<bool(const QString& root)> make;
        // Who the download takes the user to be; the effective user when none.
        std::optional<uid_t> user;
        InstallFailure failure;
        bool needsRoot;
    };
    // The inner function copies the mode, because it is called from the row long after
    // folderWithMode has returned.
    const auto folderWithMode
        = [](unsigned mode) { return [mode](const QString& root) { return test::makeFolderWithMode(root, mode); }; };
    // Links and plain files are a general download failure, while a wrong owner has its own. The
    // 0700 row shows that a private mode doesn't make up for a wrong owner, and the 0770 rows that
    // ownership is settled before any repair.
    const Row rows[] = {
        {"a link to a private folder",
            [&](const QString& root) {
                return ::mkdir(QFile::encodeName(target).constData(), 0700) == 0 && QFile::link(target, root);
            },
            std::nullopt, InstallFailure::download, false},
        {"a file", [](const QString& root) { return writeFile(root, "x"); }, std::nullopt, InstallFailure::download,
            false},
        // The folder is the test's own; the download is told the user is somebody else.
        {"another user's, private", folderWithMode(0700), somebodyElse, InstallFailure::foreignFolder, false},
        {"another user's, open to the group", folderWithMode(0770), somebodyElse, InstallFailure::foreignFolder, false},
        {"really another user's", [](const QString& root) { return test::makeFolderOfNobody(root, 0770); },
            std::nullopt, InstallFailure::foreignFolder, true},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Making a folder that belongs to another user takes root rights, so that row is passed
        // over without them.
        if (test::skipsWithoutRoot(row.name, row.needsRoot)) {
            continue;
        }
        UpdateDownload::Options refused = options();
        refused.root = m_folder.filePath(QStringLiteral("root-%1").arg(index++));
        refused.owner = row.user;
        ASSERT_TRUE(row.make(refused.root));
        // For the link row this is the mode of the link itself; the mode of its target is checked
        // after the loop.
        const mode_t before = permissionsOf(refused.root);
        const Result result = download(manifest(sha256Hex(m_release)), refused);
        EXPECT_EQ(result, Result(std::unexpected(row.failure)));
        EXPECT_TRUE(QDir(refused.root).isEmpty());
        EXPECT_EQ(permissionsOf(refused.root), before) << "never repaired";
    }
    // The link wasn't followed: nothing was written into its target and its mode is as created.
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_EQ(permissionsOf(target), 0700U);
    EXPECT_TRUE(m_server->requests().isEmpty());
}

TEST_F(UpdateDownloadTest, DestroyingTheContextStopsTheDownloadAndRemovesItsFolder)
{
    // The server stops after 100 bytes, so the download is still under way when the context is
    // destroyed.
    m_server->serve(releasePath, TestResponse{200, m_release, true, {}, 100});
    // Declared outside the block because the callback holds a reference to it and must not outlive
    // it.
    bool answered = false;
    {
        QObject context;
        UpdateDownload::download(manifest(sha256Hex(m_release)), options(), &context, [&](Result) { answered = true; });
        // Waiting for the request runs the event loop and makes sure the download has really
        // started. By then its folder must exist, otherwise the later check for an empty root
        // would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_server->requests().isEmpty(); }, answerWaitMs));
        ASSERT_EQ(entriesInRoot().size(), 1);
    }
    // Looked at before events are processed again, so the removal must happen while the context is
    // being destroyed, not in a later event.
    EXPECT_TRUE(entriesInRoot().isEmpty());
    // Gives an answer that was already queued the chance to arrive, so the next check can catch
    // it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

// The writer with small limits and chunks reaches the edges that the real limit reaches with
// 200 MiB bodies.
TEST(DownloadWriterTest, KeepsTheStreamWithinTheLimit)
{
    struct Row {
        const char* name;
        qint64 limit;
        qsizetype chunk;
        qsizetype bodySize;
        std::optional<InstallFailure> expected;
        qint64 bytesOnDisk;
    };
    // Only whole chunks are written until the end of the stream, and the limit is checked before
    // each write. With limit 7 and chunk 4, the first 4 bytes are written and the second chunk
    // would make 8, so 4 stay on disk. With limit 9 and 10 bytes, 8 are written and the last 2 are
    // refused only by finish(), since 8 + 2 is over 9.
    const Row rows[] = {
        {"exactly the limit, ending on a chunk boundary", 8, 4, 8, std::nullopt, 8},
        {"one byte more, found at a chunk boundary", 7, 4, 8, InstallFailure::tooLarge, 4},
        {"exactly the limit, ending inside a chunk", 10, 4, 10, std::nullopt, 10},
        {"one byte more, found at the end of the stream", 9, 4, 10, InstallFailure::tooLarge, 8},
        {"far more, stopped at the first chunk past the limit", 8, 4, 40, InstallFailure::tooLarge, 8},
        {"an empty stream", 0, 4, 0, std::nullopt, 0},
    };
    // The pieces are smaller than a chunk, out of step with it, or larger than any body here. The
    // outcome must not depend on how the network splits the data.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(64)}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << ", fed " << piece << " bytes at a time");
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("download"));
            QByteArray body(row.bodySize, Qt::Uninitialized);
            // Neighbouring bytes differ, so lost, repeated or swapped bytes show up when the file
            // is compared.
            for (qsizetype i = 0; i < body.size(); ++i) {
                body[i] = static_cast<char>('a' + i % 26);
            }
            auto writer = DownloadWriter::create(path, row.limit, row.chunk);
            ASSERT_TRUE(writer.has_value());
            std::expected<void, InstallFailure> outcome;
            // A fresh outcome counts as success, so an empty body skips the loop and goes straight
            // to finish(). The first failure ends the feeding, and min() shortens the last piece:
            // 8 bytes in threes are fed as 3, 3 and 2.
            for (qsizetype at = 0; at < body.size() && outcome; at += piece) {
                outcome = writer->append(QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)));
            }
            if (outcome) {
                outcome = writer->finish();
            }
            if (row.expected) {
                ASSERT_FALSE(outcome.has_value());
                EXPECT_EQ(outcome.error(), *row.expected);
                EXPECT_EQ(writer->append("more"), outcome) << "a failure is final";
            } else {
                EXPECT_TRUE(outcome.has_value());
            }
            // The refused chunk counts neither in written() nor in the file. The writer is still
            // alive here, and finish() hasn't run if append() failed, so written bytes must reach
            // the file without waiting for either.
            EXPECT_EQ(writer->written(), row.bytesOnDisk);
            EXPECT_EQ(readAll(path), body.left(row.bytesOnDisk));
        }
    }
}

TEST(DownloadWriterTest, NeverOpensAnExistingFileOrLink)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target"));
    ASSERT_TRUE(writeFile(target, "keep"));
    const QString existing = folder.filePath(QStringLiteral("existing"));
    ASSERT_TRUE(writeFile(existing, "old"));
    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    // The link points to an existing file, so following it would open the target. Both paths must
    // be refused.
    for (const QString& path : {existing, link}) {
        SCOPED_TRACE(path.toStdString());
        const auto writer = DownloadWriter::create(path, 100, 4);
        ASSERT_FALSE(writer.has_value());
        EXPECT_EQ(writer.error(), InstallFailure::download);
    }
    // Refusing isn't enough: the old contents must also survive, which rules out truncating a file
    // before the refusal.
    EXPECT_EQ(readAll(target), "keep");
    EXPECT_EQ(readAll(existing), "old");
}

TEST(UpdateHashTest, HashesInChunks)
{
    QTemporaryDir folder;
    struct Row {
        const char* name;
        QByteArray content;
        qsizetype chunk;
        const char* expected;
    };
    // The chunk size changes only how the file is read, so both million-byte rows expect one
    // digest. At 1 MiB the content fits in a single read; at 7 bytes it takes 142857 full reads
    // and a last one of 1 byte, which must not be dropped or padded.
    const Row rows[] = {
        {"empty", {}, UpdateDownload::hashChunkSize,
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", UpdateDownload::hashChunkSize,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"a million a, in 1 MiB reads", QByteArray(1'000'000, 'a'), UpdateDownload::hashChunkSize,
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"a million a, in reads of 7 bytes", QByteArray(1'000'000, 'a'), 7,
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(QString::fromLatin1(row.name));
        ASSERT_TRUE(writeFile(path, row.content));
        EXPECT_EQ(UpdateDownload::sha256OfFile(path, row.chunk), QString::fromLatin1(row.expected));
    }
    // A file that can't be opened gives no digest, which keeps it apart from an empty file, whose
    // digest is the first row's.
    EXPECT_EQ(UpdateDownload::sha256OfFile(folder.filePath(QStringLiteral("missing"))), std::nullopt);
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string. Bytes below 16 keep their leading zero, so 0x0f becomes "0f".
    EXPECT_EQ(UpdateDownload::hexDigest(QByteArrayView("\x00\x0f\xa0\xff", 4)), u"000fa0ff");
}

} // namespace
} // namespace stelvane
