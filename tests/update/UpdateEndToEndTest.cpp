/*
 * Takes an update checker through fetching a manifest, downloading a release and installing it,
 * then looks at the files left behind, the message shown and what the application object was asked
 * to do. SetUp lays out the installed bundle and the signed release, publish puts a manifest and
 * an archive on the server, make builds the checker, and checkAndInstall runs the two steps in
 * turn. publish has to come before the check, which needs both paths served. The checker's
 * callbacks point back into the fixture, so the checker must not outlive it.
 */
#include "app/foundation/MemoryDefaults.h"
#include "app/foundation/QtScheduler.h"
#include "app/shell/Relauncher.h"
#include "app/update/BundleInfo.h"
#include "app/update/BundleSignature.h"
#include "app/update/MainBundle.h"
#include "app/update/UpdateChecker.h"
#include "app/update/UpdateFolders.h"

#include "tests/shell/FakePlatformApp.h"
#include "tests/support/TestArchive.h"
#include "tests/support/TestAuthority.h"
#include "tests/support/TestBundle.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestSigningKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace stelvane {
namespace {

using test::readAll;
using test::TestResponse;

// Two minutes for one wait. qWaitFor returns as soon as its condition holds, so the bound costs
// time only in a failing run.
constexpr int waitMs = 120'000;
// make gives the checker just a host and a port, so this must be the path it asks for by itself.
// The release path reaches it through the manifest's url.
const QByteArray manifestPath = "/downloads/stelvane.json";
const QByteArray releasePath = "/downloads/Stelvane-2.0.0.tar.xz";

// A bundle of version whose program holds `program`.
void makeBundle(const QString& bundle, const char* version, const QByteArray& program)
{
    // A failed ASSERT returns from this helper alone: the caller runs on, with the test already
    // marked as failed.
    ASSERT_TRUE(
        test::makeBundle(bundle, BundleInfo::applicationIdentifier.toString(), QLatin1String(version), program));
}

// The whole road against a loopback HTTPS server: a running bundle of 1.0.0 in a temporary
// folder, found as the entry finds it; a release of 2.0.0 signed with a throwaway key; the real
// fetch, download, installer and relaunch, with only the application object faked.
class UpdateEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use m_bundle
        // and m_release unchecked.
        ASSERT_TRUE(m_folder.isValid());
        auto authority = test::TestAuthority::make();
        ASSERT_TRUE(authority.has_value());
        m_authority = std::move(*authority);
        m_server = std::make_unique<test::TestHttpsServer>(m_authority.serverConfiguration());
        ASSERT_TRUE(m_server->listen()) << m_server->errorString().toStdString();
        // listen is given no port, so the number can be read only once the server is listening.
        m_endpoint = UpdateEndpoint{QStringLiteral("127.0.0.1"), m_server->port()};

        makeBundle(path("apps/Stelvane.app"), "1.0.0", "old");
        // Kept from before the update and handed to the relauncher, so the relaunch has to work
        // through the old path after the swap.
        m_programAtStart = path("apps/Stelvane.app/bin/stelvane");
        m_bundle = MainBundle::locate(m_programAtStart);
        ASSERT_TRUE(m_bundle.has_value());
        m_relauncher = std::make_unique<Relauncher>(m_app, m_programAtStart);

        const QString source = path("source/Stelvane.app");
        makeBundle(source, "2.0.0", "new");
        // Signed with the built-in team identifier but the throwaway key, which is why make
        // replaces nothing but the public key in the requirement. Signing comes before archiving
        // because the archive takes the tree as it stands.
        ASSERT_TRUE(BundleSignature::sign(source, m_key.get(), BundleSignature::builtInRequirement().teamIdentifier,
            BundleInfo::applicationIdentifier.toString())
                .has_value());
        m_release = test::TestArchive(test::TestArchive::Compression::xz).tree(source, "Stelvane.app").finish();
        ASSERT_FALSE(m_release.isEmpty());
    }

    QString path(const char* relative) const { return m_folder.filePath(QString::fromUtf8(relative)); }
    QUrl serverURL(const QByteArray& path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server->port()).arg(QString::fromLatin1(path)));
    }

    // The manifest of 2.0.0 with the digest of `digested`; the server hands out `served`.
    void publish(const QByteArray& served, const QByteArray& digested)
    {
        const QJsonObject manifest{
            {QStringLiteral("version"), QStringLiteral("2.0.0")},
            {QStringLiteral("url"), serverURL(releasePath).toString()},
            {QStringLiteral("sha256"),
                QString::fromLatin1(QCryptographicHash::hash(digested, QCryptographicHash::Sha256).toHex())},
        };
        m_server->serve(manifestPath, TestResponse{200, QJsonDocument(manifest).toJson(), true, {}, std::nullopt});
        m_server->serve(releasePath, TestResponse{200, served, true, {}, std::nullopt});
    }

    // Needs SetUp's bundle, endpoint and authority. autoInstalls answers false, so the test starts
    // the install itself; relaunch goes through the real relauncher to m_app, and open only
    // records the address.
    std::unique_ptr<UpdateChecker> make()
    {
        UpdateInstall::Options install;
        install.requirement = BundleSignature::builtInRequirement();
        install.requirement.publicKey = m_key.publicKey();
        // Comes from the authority that configured the server, and serves both the manifest and
        // the download session.
        const QSslConfiguration tls = m_authority.clientConfiguration();
        return std::make_unique<UpdateChecker>(m_defaults, m_scheduler,
            UpdateChecker::Configuration{
                .currentVersion = MainBundle::shortVersion(m_bundle).value_or(QStringLiteral("0")),
                .systemVersion = QStringLiteral("12"),
                .endpoint = m_endpoint,
                .publicKey = m_key.publicKey(),
            },
            UpdateChecker::Effects{
                .isEnabled = [] { return true; },
                .autoInstalls = [] { return false; },
                .sessionActive = [] { return false; },
                .isAppInUse = [] { return true; },
                .fetchManifest = UpdateChecker::fetchOver(UpdateNetwork::manifestSessionOptions(tls, m_endpoint)),
                .installer = UpdateInstaller::standard({
                    .session = UpdateNetwork::downloadSessionOptions(tls, m_endpoint),
                    .root = path("cache/updates"),
                    .runningBundle = m_bundle->path,
                    .install = install,
                }),
                .relaunch = [this](RelaunchMode mode) { m_relauncher->relaunchApplication(mode); },
                .open = [this](const QUrl& url) { m_opened.append(url); },
            });
    }

    // A user's check, then "Download & Install", each awaited to its end.
    void checkAndInstall(UpdateChecker& checker)
    {
        checker.check(true);
        // qWaitFor runs the event loop, which lets network and scheduler callbacks arrive and move
        // the phase.
        ASSERT_TRUE(QTest::qWaitFor([&] { return checker.phase() == UpdateChecker::Phase::idle; }, waitMs));
        ASSERT_TRUE(checker.available().has_value()) << checker.message().value_or(QString()).toStdString();
        EXPECT_EQ(checker.available()->version, u"2.0.0");
        checker.downloadAndInstall();
        // Shows that the phase has left idle before the call returns; otherwise the next wait
        // would end at once, before any download.
        ASSERT_EQ(checker.phase(), UpdateChecker::Phase::downloading);
        ASSERT_TRUE(QTest::qWaitFor([&] { return checker.phase() == UpdateChecker::Phase::idle; }, waitMs));
    }

    QStringList downloadFolders() const
    {
        // Hidden entries count as leftovers too. A folder that does not exist gives an empty list
        // as well.
        return QDir(path("cache/updates")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Members are destroyed in reverse order, so the relauncher goes before the m_app it was
    // given, and the temporary folder goes last.
    QTemporaryDir m_folder;
    test::TestAuthority m_authority;
    std::unique_ptr<test::TestHttpsServer> m_server;
    UpdateEndpoint m_endpoint;
    test::TestSigningKey m_key;
    QByteArray m_release;
    QString m_programAtStart;
    std::optional<MainBundle> m_bundle;
    QtScheduler m_scheduler;
    MemoryDefaults m_defaults;
    test::FakePlatformApp m_app;
    std::unique_ptr<Relauncher> m_relauncher;
    QList<QUrl> m_opened;
};

TEST_F(UpdateEndToEndTest, TheUsersUpdateIsDownloadedVerifiedSwappedInAndRelaunchedFromTheStartUpPath)
{
    publish(m_release, m_release);
    auto checker = make();
    checkAndInstall(*checker);

    EXPECT_EQ(checker->message(), QStringLiteral("Stelvane 2.0.0 is installed. Restart Stelvane to finish updating."));
    EXPECT_EQ(checker->installedVersion(), QStringLiteral("2.0.0"));
    // Fatal, because the next lines index the first start.
    ASSERT_EQ(m_app.starts.size(), 1);
    EXPECT_EQ(m_app.starts[0].program, m_programAtStart);
    EXPECT_TRUE(m_app.starts[0].arguments.isEmpty()) << "the user's own installation relaunches in front";
    EXPECT_EQ(m_app.quits, 1);
    EXPECT_EQ(readAll(m_programAtStart), "new") << "the path taken at start-up holds the new program";
    EXPECT_EQ(BundleInfo::readBundle(m_bundle->path)->shortVersion(), QStringLiteral("2.0.0"));
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(downloadFolders().isEmpty()) << "the download was discarded";
    // Nothing but the bundle may remain beside it, not even a hidden entry from the swap.
    EXPECT_EQ(QDir(path("apps")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("Stelvane.app")});
}

TEST_F(UpdateEndToEndTest, ATamperedArchiveIsRemovedAndTheDownloadPageOpened)
{
    QByteArray tampered = m_release;
    // Flipping the lowest bit always changes the byte and keeps the size: 0x41 becomes 0x40. The
    // write detaches the copy, so m_release still yields the digest of the untouched archive.
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x01);
    publish(tampered, m_release);
    auto checker = make();
    checkAndInstall(*checker);

    EXPECT_EQ(checker->message(),
        QStringLiteral(
            "The download couldn’t be verified, so Stelvane removed it. The download page is open instead."));
    // The page's address is on the test server, so it follows the endpoint given to the checker.
    EXPECT_EQ(m_opened, QList<QUrl>{serverURL("/products/stelvane/mac/")});
    EXPECT_TRUE(m_app.starts.isEmpty());
    EXPECT_EQ(readAll(m_programAtStart), "old");
    EXPECT_TRUE(downloadFolders().isEmpty());
    // A failed install leaves the release on offer.
    EXPECT_TRUE(checker->available().has_value());
}

} // namespace
} // namespace stelvane
