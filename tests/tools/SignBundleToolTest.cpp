/*
 * Signs bundles with the real signing tool and a key made for the test, then checks the outcome
 * through BundleSignature and the files left behind. One fixture supplies a temporary folder, a
 * bundle path and the key file; a second builds on it by copying the built bundle to that path.
 * Tests that need no real program use the first and make a bare folder themselves. The last test
 * edits the copy's information file to see which version the program reports.
 */
#include "app/update/BundleFileList.h"
#include "app/update/BundleSignature.h"

#include "tests/support/TestSigningKey.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

const QString signTool = QStringLiteral(STELVANE_BINARY_DIR "/bin/stelvane-sign-bundle");
const QString builtBundle = QStringLiteral(STELVANE_BINARY_DIR "/Stelvane.app");

struct SigningRun {
    int exitCode = -1;
    QString output; // standard output, trimmed
    QString errors; // standard error
};

// A timeout or a crash gives -1, so neither can pass for a refusal with exit code 1 or 2. Error
// output is left untrimmed, so even a stray newline there counts as output.
SigningRun runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
        QString::fromUtf8(process.readAllStandardError())};
}

// A folder for the test's bundle, with a throwaway key written into it.
class SigningFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Just a path at this point: nothing exists there until a test or the derived fixture
        // creates it.
        m_bundle = m_folder.filePath(QStringLiteral("Stelvane.app"));
        m_keyFile = m_folder.filePath(QStringLiteral("private.pem"));
        ASSERT_TRUE(m_key.writePrivatePem(m_keyFile));
    }

    // Starts from the build's own requirement and swaps in the key alone, so whatever else it
    // demands still applies.
    BundleSignature::Requirement requirementFor(const test::TestSigningKey& key) const
    {
        auto requirement = BundleSignature::builtInRequirement();
        requirement.publicKey = key.publicKey();
        return requirement;
    }

    QTemporaryDir m_folder;
    QString m_bundle;
    QString m_keyFile;
    test::TestSigningKey m_key;
};

// The build's own bundle, copied (links and modes kept) so that signing it touches nothing the
// other tests run.
class BuiltBundleTest : public SigningFolderTest {
protected:
    void SetUp() override
    {
        // Must come first, as it sets m_bundle. The target doesn't exist yet, so cp makes the copy
        // under that very name and not in a folder inside it.
        SigningFolderTest::SetUp();
        ASSERT_EQ(runProgram(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), builtBundle, m_bundle}).exitCode, 0);
    }
};

TEST_F(BuiltBundleTest, SignedByTheToolItVerifiesWithThatKeyOnly)
{
    // Makes sure the copy holds the parts that matter, since a signature over a bundle lacking
    // them would prove little.
    for (const char* item : {"bin/stelvane", "bin/stelvane-widget", "lib", "Contents/Info.plist",
             "share/applications/global.orrowin.stelvane.mac.desktop"}) {
        EXPECT_TRUE(QFile::exists(QDir(m_bundle).filePath(QString::fromLatin1(item)))) << item;
    }
    const SigningRun signing = runProgram(signTool, {QStringLiteral("--key"), m_keyFile, m_bundle});
    ASSERT_EQ(signing.exitCode, 0) << signing.errors.toStdString();
    // Success is silent on both outputs.
    EXPECT_TRUE(signing.output.isEmpty() && signing.errors.isEmpty());

    EXPECT_TRUE(BundleSignature::check(m_bundle, requirementFor(m_key)).has_value());
    // The signature stays the same through these three checks; only the key asked for changes.
    const test::TestSigningKey otherKey;
    EXPECT_EQ(BundleSignature::check(m_bundle, requirementFor(otherKey)).error(), BundleCheckFailure::badSignature);
    // The build pins no key, so its own requirement refuses every bundle.
    EXPECT_EQ(
        BundleSignature::check(m_bundle, BundleSignature::builtInRequirement()).error(), BundleCheckFailure::noKey);
}

TEST_F(SigningFolderTest, ToolRefusesAKeyThatIsNotEd25519AndBadArguments)
{
    ASSERT_TRUE(QDir().mkpath(m_bundle + QStringLiteral("/bin")));
    // A sound private key of the wrong kind, so the refusal must be about its type and not about a
    // damaged file.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ecKey(
        EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    // The inner block matters here and below: freeing the BIO flushes and closes the file before
    // the tool reads it.
    const QString ecFile = m_folder.filePath(QStringLiteral("ec.pem"));
    {
        const std::unique_ptr<BIO, decltype(&BIO_free)> file(
            BIO_new_file(QFile::encodeName(ecFile).constData(), "w"), BIO_free);
        ASSERT_EQ(PEM_write_bio_PrivateKey(file.get(), ecKey.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
    }
    const QString publicOnly = m_folder.filePath(QStringLiteral("public.pem"));
    {
        const std::unique_ptr<BIO, decltype(&BIO_free)> file(
            BIO_new_file(QFile::encodeName(publicOnly).constData(), "w"), BIO_free);
        // The public half of the right key: the type fits, but there is nothing to sign with.
        ASSERT_EQ(PEM_write_bio_PUBKEY(file.get(), m_key.get()), 1);
    }
    const struct {
        const char* name;
        QStringList arguments;
        // 1 means the key can't be used, 2 that an argument is missing.
        int exitCode;
    } rows[] = {
        {"EC key", {QStringLiteral("--key"), ecFile, m_bundle}, 1},
        {"public key only", {QStringLiteral("--key"), publicOnly, m_bundle}, 1},
        {"missing key file", {QStringLiteral("--key"), m_folder.filePath(QStringLiteral("none.pem")), m_bundle}, 1},
        {"no key", {m_bundle}, 2},
        {"no bundle", {QStringLiteral("--key"), m_keyFile}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runProgram(signTool, row.arguments).exitCode, row.exitCode);
        // No row may leave a file list behind, so a refusal must not leave the bundle half signed.
        EXPECT_FALSE(QFile::exists(QDir(m_bundle).filePath(QString::fromLatin1(BundleFileList::listPath))));
    }
}

TEST_F(BuiltBundleTest, ToolRefusesABundleWhoseFolderOthersCanWrite)
{
    // Adds one permission bit to those already set, on the bundle's top folder alone.
    ASSERT_TRUE(QFile::setPermissions(m_bundle, QFile::permissions(m_bundle) | QFileDevice::WriteOther));
    const SigningRun signing = runProgram(signTool, {QStringLiteral("--key"), m_keyFile, m_bundle});
    EXPECT_EQ(signing.exitCode, 1);
    EXPECT_FALSE(signing.errors.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(m_bundle).filePath(QString::fromLatin1(BundleFileList::signaturePath))));
}

TEST_F(BuiltBundleTest, VersionOptionPrintsTheInformationFilesVersion)
{
    const QString info = QDir(m_bundle).filePath(QStringLiteral("Contents/Info.plist"));
    QFile file(info);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    const QByteArray built = "<string>" STELVANE_VERSION "</string>";
    // Without a match the replacement below would change nothing, and the failure would show up
    // later with a less clear cause.
    ASSERT_TRUE(content.contains(built));
    EXPECT_EQ(runProgram(QDir(m_bundle).filePath(QStringLiteral("bin/stelvane")), {QStringLiteral("--version")}).output,
        QStringLiteral("Stelvane " STELVANE_VERSION));

    // Differs from the version built in, so the program can print it only by reading the file when
    // it runs.
    content.replace(built, "<string>9.8.7</string>");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
    // Closing writes out what is buffered; the program started next must see the whole file.
    file.close();
    EXPECT_EQ(runProgram(QDir(m_bundle).filePath(QStringLiteral("bin/stelvane")), {QStringLiteral("--version")}).output,
        QStringLiteral("Stelvane 9.8.7"));
}

} // namespace
} // namespace stelvane
