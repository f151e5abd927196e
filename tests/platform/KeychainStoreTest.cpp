#include "platform/keychain/KeychainStore.h"

#include "app/storage/AccountService.h"
#include "app/storage/CredentialRevocationEvents.h"
#include "app/storage/UnavailableAppleCredentialChecker.h"
#include "tests/support/Environment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

const QString service = QStringLiteral("global.orrowin.stelvane.mac.account");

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

} // namespace

TEST(KeychainStore, ProfileRoundTripThroughTheSecretService)
{
    STELVANE_REQUIRE_SERVICE(secretServiceRunning(), "the Secret Service");

    KeychainStore store(service);
    store.remove(AccountService::profileKey);
    EXPECT_FALSE(store.read(AccountService::profileKey).has_value());

    // A fresh identifier, so the search for clear text below cannot match anything else.
    const QString userID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const AccountProfile profile{userID, QStringLiteral("Ann Lee")};
    ASSERT_TRUE(store.write(profile.toJson(), AccountService::profileKey));
    EXPECT_EQ(store.read(AccountService::profileKey), profile.toJson());
    EXPECT_FALSE(KeychainStore(service + QStringLiteral(".other")).read(AccountService::profileKey).has_value())
        << "items are addressed by service as well as key";

    // A restart reads the profile back; signing out deletes the item.
    UnavailableAppleCredentialChecker checker;
    CredentialRevocationEvents revocations;
    {
        AccountService account(store, checker, revocations);
        EXPECT_EQ(account.profile(), profile);
        account.start();
        EXPECT_EQ(account.profile(), profile) << "an unavailable credential check changes nothing";

        const AccountProfile renamed{userID, QStringLiteral("Ann")};
        ASSERT_TRUE(store.write(renamed.toJson(), AccountService::profileKey));
        EXPECT_EQ(store.read(AccountService::profileKey), renamed.toJson()) << "a write replaces the item";

        EXPECT_TRUE(filesContaining(userID.toUtf8()).isEmpty())
            << filesContaining(userID.toUtf8()).join(u' ').toStdString();
        account.signOut();
    }
    EXPECT_FALSE(store.read(AccountService::profileKey).has_value());
    AccountService restarted(store, checker, revocations);
    EXPECT_FALSE(restarted.profile().has_value());
    store.remove(AccountService::profileKey);
}
