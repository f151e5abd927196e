#include "platform/keychain/KeychainStore.h"

#include "app/storage/AccountService.h"
#include "app/storage/CredentialRevocationEvents.h"
#include "tests/storage/UnreachableCredentialChecker.h"
#include "tests/support/Environment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

// Never the app's own service name: the test deletes what it finds there.
const QString service = QStringLiteral("global.orrowin.stelvane.tests.keychain");

// The test writes to the keyring and reads every file under $HOME, so it runs only inside the
// private folder of scripts/test-env.
bool insideTestEnvironment()
{
    const QString root = test::testEnvironmentRoot();
    return !root.isEmpty() && qEnvironmentVariable("HOME").startsWith(root + u'/');
}

bool secretServiceRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && bus.isConnected()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

// Files under the private home and config folders that contain the bytes in the clear.
QStringList filesContaining(const QByteArray& needle)
{
    QStringList found;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString root = qEnvironmentVariable(variable);
        if (root.isEmpty()) {
            continue;
        }
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) {
                found += file.fileName();
            }
        }
    }
    return found;
}

// Runs one call of the store and waits for its answer, which must not come inside the call.
template <class T, class Call>
std::optional<T> answerOf(Call call)
{
    QObject context;
    std::optional<T> answer;
    bool returned = false;
    call(&context, [&](T value) {
        EXPECT_TRUE(returned) << "answered inside the call";
        answer = std::move(value);
    });
    returned = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30'000)) << "the keyring did not answer";
    return answer;
}

std::optional<QByteArray> readItem(KeychainStore& store)
{
    return answerOf<std::optional<QByteArray>>([&](QObject* context, auto reply) {
        store.read(AccountService::profileKey, context, reply);
    }).value_or(std::nullopt);
}

bool writeItem(KeychainStore& store, const QByteArray& bytes)
{
    return answerOf<bool>([&](QObject* context, auto reply) {
        store.write(bytes, AccountService::profileKey, context, reply);
    }).value_or(false);
}

bool removeItem(KeychainStore& store)
{
    return answerOf<bool>([&](QObject* context, auto reply) {
        store.remove(AccountService::profileKey, context, reply);
    }).value_or(false);
}

} // namespace

// Every case touches the keyring: each runs only inside the test environment.
class KeychainStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!insideTestEnvironment()) {
            if (test::servicesRequired()) {
                FAIL() << "the keychain test runs only under scripts/test-env";
            }
            GTEST_SKIP() << "the keychain test runs only under scripts/test-env";
        }
        STELVANE_REQUIRE_SERVICE(secretServiceRunning(), "the Secret Service");
    }
};

TEST_F(KeychainStoreTest, ProfileRoundTripThroughTheSecretService)
{
    KeychainStore store(service);
    EXPECT_TRUE(removeItem(store)) << "removing a missing item is no failure";
    EXPECT_FALSE(readItem(store).has_value());

    // A fresh identifier, so the search for clear text below cannot match anything else.
    const QString userID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const AccountProfile profile{userID, QStringLiteral("Ann Lee")};
    ASSERT_TRUE(writeItem(store, profile.toJson()));
    EXPECT_EQ(readItem(store), profile.toJson());
    KeychainStore other(service + QStringLiteral(".other"));
    EXPECT_FALSE(readItem(other).has_value()) << "items are addressed by service as well as key";

    // A restart loads the profile back; signing out deletes the item.
    test::UnreachableCredentialChecker checker;
    CredentialRevocationEvents revocations;
    {
        AccountService account(store, checker, revocations);
        EXPECT_TRUE(account.isLoading());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !account.isLoading(); }, 30'000));
        EXPECT_EQ(account.profile(), profile);
        account.start();
        EXPECT_EQ(account.profile(), profile) << "a failed credential check changes nothing";

        // A sign-in of the same user replaces the item in place.
        PersonNameComponents name;
        name.givenName = QStringLiteral("Ann");
        account.handleAuthorization(AppleIDAuthorization{AppleIDCredential{userID, name}});
        const AccountProfile renamed{userID, QStringLiteral("Ann")};
        ASSERT_TRUE(QTest::qWaitFor([&] { return account.profile() == renamed; }, 30'000));
        EXPECT_EQ(readItem(store), renamed.toJson());

        EXPECT_TRUE(filesContaining(userID.toUtf8()).isEmpty())
            << filesContaining(userID.toUtf8()).join(u' ').toStdString();
        account.signOut();
    }
    EXPECT_FALSE(readItem(store).has_value());
    AccountService restarted(store, checker, revocations);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !restarted.isLoading(); }, 30'000));
    EXPECT_FALSE(restarted.profile().has_value());
}

TEST_F(KeychainStoreTest, AnswersDropWithTheirContext)
{
    KeychainStore store(service);
    bool answered = false;
    {
        QObject gone;
        store.read(AccountService::profileKey, &gone, [&](const std::optional<QByteArray>&) { answered = true; });
    }
    // Answers come in call order, so once this one is in the dropped one has come and gone.
    EXPECT_FALSE(readItem(store).has_value());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(answered);
}
