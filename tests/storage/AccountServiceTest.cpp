/*
 * Follows an account through loading, sign-in, credential checks and sign-out, with attention to
 * what happens when answers come late or in an unexpected order. Constructing the service sends a
 * read to the secure store, whose answers arrive only when settle() is called, so a test can act
 * in between. start() subscribes to revocations and asks the checker about the loaded user. The
 * fake checker holds its requests until the test calls answer(), which lets a sign-in, a sign-out
 * or the end of the service come first.
 */
#include "app/storage/AccountService.h"

#include "app/storage/AppleCredentialChecking.h"
#include "app/storage/CredentialRevocationEvents.h"
#include "app/storage/SecureStoring.h"
#include "app/storage/UnavailableAppleCredentialChecker.h"
#include "tests/storage/FakeSecureStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace stelvane;
using stelvane::test::FakeSecureStore;

namespace {

// Keeps each request's completion so a test answers when it likes.
class FakeChecker final : public AppleCredentialChecking {
public:
    bool isAvailable() const override { return true; }
    // Nothing is answered here. The user and the completion are appended together, and the request
    // stays open until answer() is called.
    void credentialState(const QString& userID, Completion completion) override
    {
        askedFor.push_back(userID);
        pending.push_back(std::move(completion));
    }
    // Answers the oldest open request, so there must be one. The completion is moved out and its
    // entry erased before it runs, so that it may ask for another check without disturbing the
    // list.
    void answer(Result result)
    {
        auto completion = std::move(pending.front());
        pending.erase(pending.begin());
        completion(std::move(result));
    }

    std::vector<QString> askedFor;
    std::vector<Completion> pending;
};

// The tests read and fill the store's items under this key directly, so it has to be the key the
// service itself uses.
const QString profileKey = QStringLiteral("account.profile");

// Without a given name the credential has no name components at all, which is not the same as
// components that are empty.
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
    // Has to come before the first call of service(), since that call already loads the profile.
    void storeProfile(const char* json) { store.items.insert(profileKey, QByteArray(json)); }
    // The service once its stored profile is in.
    AccountService& service()
    {
        // Built on first use, so a test can fill the store beforehand. settle() then completes the
        // load, and later calls return the same service.
        if (!m_service) {
            m_service = std::make_unique<AccountService>(store, checker, revocations);
            store.settle();
        }
        return *m_service;
    }
    // Returns after the write has been answered. Tests that look at the time in between call
    // handleAuthorization() themselves.
    void signIn(const QString& user, std::optional<QString> givenName = std::nullopt)
    {
        service().handleAuthorization(AppleIDAuthorization{credential(user, std::move(givenName))});
        store.settle();
    }
    // Gives nothing both for a missing item and for one that can't be decoded; a test that must
    // tell them apart looks at `store.items`.
    std::optional<AccountProfile> storedProfile() const
    {
        const auto bytes = store.items.value(profileKey);
        return store.items.contains(profileKey) ? AccountProfile::fromJson(bytes) : std::nullopt;
    }

    // The service is constructed with the three members before it and is declared last, so it is
    // destroyed first, while they still exist.
    FakeSecureStore store;
    FakeChecker checker;
    CredentialRevocationEvents revocations;
    std::unique_ptr<AccountService> m_service;
};

} // namespace

// One read goes out during construction, and until its answer comes the service reports loading
// and no profile. The answer then changes both, with one signal each.
TEST_F(AccountServiceTest, LoadsTheStoredProfileWhenTheStoreAnswers)
{
    storeProfile(R"({"userID":"u1","displayName":"Ann"})");
    AccountService account(store, checker, revocations);
    QSignalSpy loading(&account, &AccountService::loadingChanged);
    QSignalSpy profiles(&account, &AccountService::profileChanged);
    // The store answers only when the event loop turns: construction must not have turned it.
    EXPECT_TRUE(account.isLoading());
    EXPECT_FALSE(account.profile().has_value());
    EXPECT_EQ(store.reads, 1);

    store.settle();
    EXPECT_FALSE(account.isLoading());
    EXPECT_EQ(account.profile(), (AccountProfile{QStringLiteral("u1"), QStringLiteral("Ann")}));
    EXPECT_FALSE(account.errorMessage().has_value());
    EXPECT_EQ(loading.count(), 1);
    EXPECT_EQ(profiles.count(), 1);
}

// An item that can't be decoded leaves the user signed out but isn't deleted or overwritten. No
// profile was shown before and none is shown after, so profileChanged stays silent.
TEST_F(AccountServiceTest, MissingOrUnreadableItemMeansSignedOut)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> item;
    };
    const Row rows[] = {
        {"no item", std::nullopt},
        {"no user", QByteArray(R"({"displayName":"Ann"})")},
        {"not JSON", QByteArray("Ann")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeSecureStore rowStore(row.item);
        AccountService account(rowStore, checker, revocations);
        QSignalSpy profiles(&account, &AccountService::profileChanged);
        rowStore.settle();
        EXPECT_FALSE(account.isLoading());
        EXPECT_FALSE(account.profile().has_value());
        EXPECT_EQ(profiles.count(), 0);
        EXPECT_EQ(rowStore.items.value(profileKey), row.item.value_or(QByteArray())) << "the item stays in place";
    }
}

TEST_F(AccountServiceTest, ServiceGoneBeforeTheLoadAnswers)
{
    storeProfile(R"({"userID":"u1"})");
    {
        // The service ends with its read still open. The answer that settle() brings afterwards
        // must not reach the destroyed object.
        AccountService account(store, checker, revocations);
    }
    store.settle();
    EXPECT_EQ(store.reads, 1);
}

// No user is known during the load, so the check is put off, and two calls of start() end up as
// one check. Once the profile is in, each call of start() asks anew.
TEST_F(AccountServiceTest, StartWhileLoadingChecksOnceTheProfileIsIn)
{
    storeProfile(R"({"userID":"u1"})");
    AccountService account(store, checker, revocations);
    account.start();
    account.start();
    EXPECT_TRUE(checker.askedFor.empty());
    store.settle();
    EXPECT_EQ(checker.askedFor, (std::vector<QString>{QStringLiteral("u1")}))
        << "checks asked for while loading are one check";
    checker.answer(AppleCredentialState::revoked);
    EXPECT_FALSE(account.profile().has_value());
}

TEST_F(AccountServiceTest, SignOutWhileLoadingWins)
{
    storeProfile(R"({"userID":"u1"})");
    AccountService account(store, checker, revocations);
    account.start();
    account.handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u2"))});
    QSignalSpy loading(&account, &AccountService::loadingChanged);
    // start() has already subscribed to this signal, although the profile isn't loaded. The
    // revocation acts as a sign-out and ends the loading at once, before the store has answered.
    Q_EMIT revocations.credentialRevoked();
    EXPECT_FALSE(account.isLoading());
    EXPECT_EQ(loading.count(), 1);

    store.settle();
    EXPECT_FALSE(account.profile().has_value()) << "the late answer of the read shows nothing";
    EXPECT_FALSE(store.items.contains(profileKey));
    EXPECT_EQ(store.writes, 0) << "a sign-in waiting for the load is dropped by a later sign-out";
    EXPECT_TRUE(checker.askedFor.empty());
}

// This sign-in brings no name. If it were written at once, the stored "Ann" would be lost, so it
// waits for the load, takes over the name of the same user and is then written a single time.
TEST_F(AccountServiceTest, SignInWhileLoadingWaitsForTheStoredName)
{
    storeProfile(R"({"userID":"u1","displayName":"Ann"})");
    AccountService account(store, checker, revocations);
    account.handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u1"))});
    EXPECT_EQ(store.writes, 0);
    store.settle();
    EXPECT_EQ(account.profile(), (AccountProfile{QStringLiteral("u1"), QStringLiteral("Ann")}));
    EXPECT_EQ(storedProfile(), account.profile());
    EXPECT_EQ(store.writes, 1);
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

// After the load each start() asks the checker again, but the subscription is made once. A second
// subscription would handle the one revocation twice and raise the removals to 2.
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

// Just the two definite answers, revoked and not found, end the account and delete its item. A
// failed request or a state outside the listed ones proves nothing about the user, so being
// offline doesn't sign anyone out. The sign-out after a check leaves no error message either.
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
        FakeSecureStore rowStore(QByteArray(R"({"userID":"u1"})"));
        FakeChecker rowChecker;
        AccountService account(rowStore, rowChecker, revocations);
        rowStore.settle();
        account.start();
        ASSERT_EQ(rowChecker.pending.size(), 1u);
        rowChecker.answer(row.answer);
        rowStore.settle();
        EXPECT_EQ(account.profile().has_value(), row.signedIn);
        EXPECT_EQ(rowStore.items.contains(profileKey), row.signedIn);
        EXPECT_FALSE(account.errorMessage().has_value());
    }
}

// The open request was made for u1, and by the time it is answered u2 is signed in. A revocation
// therefore counts only if the user it was asked for is still the current one.
TEST_F(AccountServiceTest, LateRevokedAnswerDoesNotSignOutAnotherUser)
{
    storeProfile(R"({"userID":"u1"})");
    service().start();
    signIn(QStringLiteral("u2"));

    checker.answer(AppleCredentialState::revoked);
    ASSERT_TRUE(service().profile().has_value());
    EXPECT_EQ(service().profile()->userID, QStringLiteral("u2"));
    EXPECT_TRUE(store.items.contains(profileKey));
}

TEST_F(AccountServiceTest, AnswerAfterTheServiceIsGoneIsDropped)
{
    storeProfile(R"({"userID":"u1"})");
    service().start();
    // The completion is still held by the checker and outlives the service. Called later, it must
    // neither touch the destroyed object nor delete the stored item.
    m_service.reset();
    checker.answer(AppleCredentialState::revoked);
    EXPECT_TRUE(store.items.contains(profileKey));
}

// A sign-in takes effect in two steps: the profile goes to the store first and is shown only when
// the write has succeeded. The name is trimmed on the way, so " Ann " is both stored and shown as
// "Ann", and the message of the earlier failure disappears.
TEST_F(AccountServiceTest, SignInShowsOnceStoredAndClearsTheMessage)
{
    service().handleAuthorization(std::unexpected(AuthorizationFailure{true, 1000}));
    ASSERT_EQ(service().errorMessage(), QStringLiteral("Sign in with Apple didn't finish. Please try again."));

    service().handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u1"), QStringLiteral(" Ann "))});
    EXPECT_FALSE(service().profile().has_value()) << "signed in only once the keychain has it";
    store.settle();
    const AccountProfile expected{QStringLiteral("u1"), QStringLiteral("Ann")};
    EXPECT_EQ(service().profile(), expected);
    EXPECT_EQ(storedProfile(), expected);
    EXPECT_FALSE(service().errorMessage().has_value());
}

// The signal count follows the changes of the message: 1 when it is set, still 1 when the second
// failure sets the same text, and 2 when the user's cancel clears it. None of these failures
// touches the account that is signed in.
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

// An authorization without an Apple ID credential is ignored completely. It writes nothing, and it
// doesn't clear the earlier message as a successful sign-in would.
TEST_F(AccountServiceTest, OtherCredentialKindsChangeNothing)
{
    service().handleAuthorization(std::unexpected(AuthorizationFailure{true, 1000}));
    service().handleAuthorization(AppleIDAuthorization{std::nullopt});
    store.settle();
    EXPECT_FALSE(service().profile().has_value());
    EXPECT_TRUE(service().errorMessage().has_value());
    EXPECT_EQ(store.writes, 0);
}

// Apple supplies the name only at a user's first authorization, so a later sign-in of the same
// user mustn't erase it. For another user the old name would be wrong; u2 is stored without one.
TEST_F(AccountServiceTest, SameUserKeepsTheStoredNameAnotherUserDoesNot)
{
    storeProfile(R"({"userID":"u1","displayName":"Ann"})");
    signIn(QStringLiteral("u1"));
    EXPECT_EQ(storedProfile(), (AccountProfile{QStringLiteral("u1"), QStringLiteral("Ann")}));

    signIn(QStringLiteral("u2"));
    EXPECT_EQ(service().profile(), (AccountProfile{QStringLiteral("u2"), std::nullopt}));
    EXPECT_EQ(store.items.value(profileKey), QByteArray(R"({"userID":"u2"})"));
}

// A failed write leaves both the shown account and the stored item as they were: with u1 signed
// in, the attempt by u2 still shows u1.
TEST_F(AccountServiceTest, FailedWriteDoesNotSignIn)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> earlierItem;
        std::optional<AccountProfile> shown;
    };
    const Row rows[] = {
        {"nothing stored", std::nullopt, std::nullopt},
        {"unreadable item", QByteArray(R"({"name":"Ann"})"), std::nullopt},
        {"another user", QByteArray(R"({"userID":"u1"})"), AccountProfile{QStringLiteral("u1"), std::nullopt}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeSecureStore rowStore(row.earlierItem);
        AccountService account(rowStore, checker, revocations);
        rowStore.settle();
        // Puts the other message in place first, so the last check also shows that the failed
        // write replaces it.
        account.handleAuthorization(std::unexpected(AuthorizationFailure{true, 1000}));
        rowStore.failWrites = true;
        QSignalSpy profiles(&account, &AccountService::profileChanged);

        account.handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u2"), QStringLiteral("Bo"))});
        rowStore.settle();
        EXPECT_EQ(rowStore.writes, 1);
        EXPECT_EQ(account.profile(), row.shown);
        EXPECT_EQ(profiles.count(), 0);
        EXPECT_EQ(account.errorMessage(), AccountService::signInNotSavedMessage);
        EXPECT_EQ(rowStore.items.value(profileKey), row.earlierItem.value_or(QByteArray()))
            << "the earlier item stays as it was";
    }
}

// Here the sign-out comes while the write is still open. Its late answer must not bring the
// account back, and the item has to be gone at the end whatever was written. The sign-out applies
// to earlier sign-ins alone, as u2 shows.
TEST_F(AccountServiceTest, SignOutBeforeTheWriteAnswersWins)
{
    service().handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u1"))});
    service().signOut();
    store.settle();
    EXPECT_FALSE(service().profile().has_value());
    EXPECT_FALSE(store.items.contains(profileKey));

    signIn(QStringLiteral("u2"));
    EXPECT_EQ(service().profile(), (AccountProfile{QStringLiteral("u2"), std::nullopt}))
        << "a sign-in after the sign-out shows";
}

// The account and the message are separate: signing out removes the profile and its item but
// leaves the text of a failed sign-in standing.
TEST_F(AccountServiceTest, SignOutKeepsTheMessage)
{
    storeProfile(R"({"userID":"u1"})");
    service().handleAuthorization(std::unexpected(AuthorizationFailure{true, 1000}));
    service().signOut();
    EXPECT_FALSE(service().profile().has_value());
    EXPECT_FALSE(store.items.contains(profileKey));
    EXPECT_TRUE(service().errorMessage().has_value());
}

TEST(UnavailableAppleCredentialChecker, WithoutASignInProviderThereIsNoAccountAndTheStorageIsNeverTouched)
{
    // A profile left in the keyring by some other build stays there, unread.
    FakeSecureStore store(QByteArray(R"({"userID":"u1"})"));
    UnavailableAppleCredentialChecker checker;
    CredentialRevocationEvents revocations;
    AccountService account(store, checker, revocations);
    // Not loading even right after construction: with this checker no read is sent, so there is no
    // answer to wait for.
    EXPECT_FALSE(account.isLoading());
    QSignalSpy profiles(&account, &AccountService::profileChanged);

    // Goes through the calls that read, write or delete with an available checker: start, sign-in,
    // revocation and sign-out.
    account.start();
    account.handleAuthorization(AppleIDAuthorization{credential(QStringLiteral("u2"), QStringLiteral("Ann"))});
    Q_EMIT revocations.credentialRevoked();
    account.signOut();
    store.settle();

    // The three counters only count upwards, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(store.reads + store.writes + store.removals, 0);
    EXPECT_FALSE(account.profile().has_value());
    EXPECT_EQ(profiles.count(), 0);
    EXPECT_TRUE(store.items.contains(profileKey));
    // A failed sign-in still says so; it stores nothing either.
    account.handleAuthorization(std::unexpected(AuthorizationFailure{false, 1000}));
    EXPECT_EQ(account.errorMessage(), AccountService::signInFailedMessage);
}
