#include "app/storage/AccountService.h"

#include "app/storage/AppleCredentialChecking.h"
#include "app/storage/CredentialRevocationEvents.h"
#include "app/storage/SecureStoring.h"
#include "app/storage/UnavailableAppleCredentialChecker.h"

#include <QHash>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace stelvane;

namespace {

class FakeSecureStore final : public SecureStoring {
public:
    std::optional<QByteArray> read(const QString& key) override
    {
        return items.contains(key) ? std::optional(items.value(key)) : std::nullopt;
    }
    bool write(const QByteArray& data, const QString& key) override
    {
        ++writes;
        if (failWrites) {
            return false;
        }
        items.insert(key, data);
        return true;
    }
    void remove(const QString& key) override
    {
        ++removals;
        items.remove(key);
    }

    QHash<QString, QByteArray> items;
    bool failWrites = false;
    int writes = 0;
    int removals = 0;
};

// Keeps each request's completion so a test answers when it likes.
class FakeChecker final : public AppleCredentialChecking {
public:
    void credentialState(const QString& userID, Completion completion) override
    {
        askedFor.push_back(userID);
        pending.push_back(std::move(completion));
    }
    void answer(Result result)
    {
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        completion(std::move(result));
    }

    std::vector<QString> askedFor;
    std::vector<Completion> pending;
};

const QString profileKey = QStringLiteral("account.profile");

AppleIDCredential credential(const QString& user, std::optional<QString> givenName = std::nullopt)
{
    AppleIDCredential result{user, std::nullopt};
    if (givenName) {
        result.fullName = PersonNameComponents{};
        result.fullName->givenName = givenName;
    }
    return result;
}

class AccountServiceTest : public ::testing::Test {
protected:
    void storeProfile(const char* json) { store.items.insert(profileKey, QByteArray(json)); }
    AccountService& service()
    {
        if (!m_service) {
            m_service = std::make_unique<AccountService>(store, checker, revocations);
        }
        return *m_service;
    }
    std::optional<AccountProfile> storedProfile() const
    {
        const auto bytes = store.items.value(profileKey);
        return store.items.contains(profileKey) ? AccountProfile::fromJson(bytes) : std::nullopt;
    }

    FakeSecureStore store;
    FakeChecker checker;
    CredentialRevocationEvents revocations;
    std::unique_ptr<AccountService> m_service;
};

} // namespace

TEST_F(AccountServiceTest, LoadsTheStoredProfileAtConstruction)
{
    storeProfile(R"({"userID":"u1","displayName":"Ann"})");
    EXPECT_EQ(service().profile(), (AccountProfile{QStringLiteral("u1"), QStringLiteral("Ann")}));
    EXPECT_FALSE(service().errorMessage().has_value());
}

TEST_F(AccountServiceTest, UnreadableItemMeansSignedOutAndStaysInPlace)
{
    storeProfile(R"({"displayName":"Ann"})");
    EXPECT_FALSE(service().profile().has_value());
    EXPECT_TRUE(store.items.contains(profileKey));
}

TEST_F(AccountServiceTest, StartWithoutProfileWatchesRevocationsButChecksNothing)
{
    QSignalSpy changes(&service(), &AccountService::profileChanged);
    service().start();
    EXPECT_TRUE(checker.askedFor.empty());

    // A revocation while signed out deletes the missing item again, harmlessly.
    Q_EMIT revocations.credentialRevoked();
    EXPECT_EQ(store.removals, 1);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(AccountServiceTest, StartingTwiceSubscribesOnceAndChecksTwice)
{
    storeProfile(R"({"userID":"u1"})");
    service().start();
    service().start();
    EXPECT_EQ(checker.askedFor, (std::vector<QString>{QStringLiteral("u1"), QStringLiteral("u1")}));

    QSignalSpy changes(&service(), &AccountService::profileChanged);
    Q_EMIT revocations.credentialRevoked();
    EXPECT_EQ(store.removals, 1);
    EXPECT_FALSE(service().profile().has_value());
    EXPECT_FALSE(store.items.contains(profileKey));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(AccountServiceTest, CredentialCheckSignsOutOnlyRevokedOrUnknownUsers)
{
    struct Row {
        const char* name;
        AppleCredentialChecking::Result answer;
        bool signedIn;
    };
    const Row rows[] = {
        {"revoked", AppleCredentialState::revoked, false},
        {"not found", AppleCredentialState::notFound, false},
        {"authorized", AppleCredentialState::authorized, true},
        {"transferred", AppleCredentialState::transferred, true},
        {"unlisted value", static_cast<AppleCredentialState>(7), true},
        {"request failed", std::unexpected(CredentialCheckError{QStringLiteral("offline")}), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeSecureStore rowStore;
        rowStore.items.insert(profileKey, R"({"userID":"u1"})");
        FakeChecker rowChecker;
        AccountService account(rowStore, rowChecker, revocations);
        account.start();
        ASSERT_EQ(rowChecker.pending.size(), 1u);
        rowChecker.answer(row.answer);
        EXPECT_EQ(account.profile().has_value(), row.signedIn);
        EXPECT_EQ(rowStore.items.contains(profileKey), row.signedIn);
        EXPECT_FALSE(account.errorMessage().has_value());
    }
}

TEST_F(AccountServiceTest, LateRevokedAnswerDoesNotSignOutAnotherUser)
{
    storeProfile(R"({"userID":"u1"})");
    service().start();
    service().handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u2"))});

    checker.answer(AppleCredentialState::revoked);
    ASSERT_TRUE(service().profile().has_value());
    EXPECT_EQ(service().profile()->userID, QStringLiteral("u2"));
    EXPECT_TRUE(store.items.contains(profileKey));
}

TEST_F(AccountServiceTest, AnswerAfterTheServiceIsGoneIsDropped)
{
    storeProfile(R"({"userID":"u1"})");
    service().start();
    m_service.reset();
    checker.answer(AppleCredentialState::revoked);
    EXPECT_TRUE(store.items.contains(profileKey));
}

TEST_F(AccountServiceTest, SignInStoresTheProfileAndClearsTheMessage)
{
    service().handleAuthorization(std::unexpected(AuthorizationFailure{true, 1000}));
    ASSERT_EQ(service().errorMessage(), QStringLiteral("Sign in with Apple didn't finish. Please try again."));

    service().handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u1"), QStringLiteral(" Ann "))});
    const AccountProfile expected{QStringLiteral("u1"), QStringLiteral("Ann")};
    EXPECT_EQ(service().profile(), expected);
    EXPECT_EQ(storedProfile(), expected);
    EXPECT_FALSE(service().errorMessage().has_value());
}

TEST_F(AccountServiceTest, FailedSignInsSetOrClearTheMessage)
{
    storeProfile(R"({"userID":"u1"})");
    QSignalSpy messages(&service(), &AccountService::errorMessageChanged);

    service().handleAuthorization(std::unexpected(AuthorizationFailure{false, AuthorizationFailure::canceledCode}));
    EXPECT_EQ(service().errorMessage(), AccountService::signInFailedMessage)
        << "the cancel code counts only from the provider's own errors";
    service().handleAuthorization(std::unexpected(AuthorizationFailure{true, 1004}));
    EXPECT_EQ(messages.count(), 1) << "the same message again notifies nobody";
    service().handleAuthorization(std::unexpected(AuthorizationFailure{true, AuthorizationFailure::canceledCode}));
    EXPECT_FALSE(service().errorMessage().has_value());
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(service().profile(), (AccountProfile{QStringLiteral("u1"), std::nullopt}));
}

TEST_F(AccountServiceTest, OtherCredentialKindsChangeNothing)
{
    service().handleAuthorization(std::unexpected(AuthorizationFailure{true, 1000}));
    service().handleAuthorization(AppleIDAuthorization{std::nullopt});
    EXPECT_FALSE(service().profile().has_value());
    EXPECT_TRUE(service().errorMessage().has_value());
    EXPECT_EQ(store.writes, 0);
}

TEST_F(AccountServiceTest, SameUserKeepsTheStoredNameAnotherUserDoesNot)
{
    storeProfile(R"({"userID":"u1","displayName":"Ann"})");
    service().handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u1"))});
    EXPECT_EQ(storedProfile(), (AccountProfile{QStringLiteral("u1"), QStringLiteral("Ann")}));

    service().handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u2"))});
    EXPECT_EQ(service().profile(), (AccountProfile{QStringLiteral("u2"), std::nullopt}));
    EXPECT_EQ(store.items.value(profileKey), QByteArray(R"({"userID":"u2"})"));
}

TEST_F(AccountServiceTest, FailedWriteStillSignsInForThisRun)
{
    store.failWrites = true;
    service().handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u1"))});
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(service().profile(), (AccountProfile{QStringLiteral("u1"), std::nullopt}));
    EXPECT_FALSE(store.items.contains(profileKey));
}

TEST_F(AccountServiceTest, SignOutKeepsTheMessage)
{
    storeProfile(R"({"userID":"u1"})");
    service().handleAuthorization(std::unexpected(AuthorizationFailure{true, 1000}));
    service().signOut();
    EXPECT_FALSE(service().profile().has_value());
    EXPECT_FALSE(store.items.contains(profileKey));
    EXPECT_TRUE(service().errorMessage().has_value());
}

TEST(UnavailableAppleCredentialChecker, FailsEveryRequestSoTheProfileStays)
{
    FakeSecureStore store;
    store.items.insert(profileKey, R"({"userID":"u1"})");
    UnavailableAppleCredentialChecker checker;
    CredentialRevocationEvents revocations;
    AccountService account(store, checker, revocations);

    int answers = 0;
    checker.credentialState(QStringLiteral("u1"), [&](AppleCredentialChecking::Result result) {
        ++answers;
        EXPECT_FALSE(result.has_value());
    });
    EXPECT_EQ(answers, 1);
    account.start();
    EXPECT_TRUE(account.profile().has_value());
    EXPECT_TRUE(store.items.contains(profileKey));
}
