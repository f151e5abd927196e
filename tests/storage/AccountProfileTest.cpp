/*
 * Checks the form in which an account is stored and how its display name is chosen. fromJson()
 * turns stored bytes into a profile or into nothing, toJson() writes them, and displayNameFrom()
 * picks a name from the parts a sign-in supplies.
 */
#include "app/storage/AccountProfile.h"

#include <gtest/gtest.h>

using namespace stelvane;

// The user must be present and a string. A missing name and a null name mean the same, and unknown
// keys are ignored. A name of the wrong type rejects the whole item instead of just being dropped:
// a displayName of 7 gives no profile even though the user is valid.
TEST(AccountProfile, DecodesStoredItems)
{
    struct Row {
        const char* name;
        QByteArray json;
        std::optional<AccountProfile> profile;
    };
    const Row rows[] = {
        {"with name", R"({"userID":"u1","displayName":"Ann"})",
            AccountProfile{QStringLiteral("u1"), QStringLiteral("Ann")}},
        {"without name", R"({"userID":"u1"})", AccountProfile{QStringLiteral("u1"), std::nullopt}},
        {"null name", R"({"userID":"u1","displayName":null})", AccountProfile{QStringLiteral("u1"), std::nullopt}},
        {"unknown keys", R"({"userID":"u1","email":"x"})", AccountProfile{QStringLiteral("u1"), std::nullopt}},
        {"no user", R"({"displayName":"Ann"})", std::nullopt},
        {"numeric user", R"({"userID":7})", std::nullopt},
        {"numeric name", R"({"userID":"u1","displayName":7})", std::nullopt},
        {"not JSON", "account", std::nullopt},
        {"array", R"(["u1"])", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AccountProfile::fromJson(row.json), row.profile);
    }
}

// An absent name leaves no key at all, which the exact bytes show. The named profile is compared
// after a round trip, so that case doesn't depend on the order of the keys.
TEST(AccountProfile, OmitsAnAbsentNameWhenEncoded)
{
    const AccountProfile unnamed{QStringLiteral("u1"), std::nullopt};
    EXPECT_EQ(unnamed.toJson(), QByteArray(R"({"userID":"u1"})"));
    const AccountProfile named{QStringLiteral("u1"), QStringLiteral("Ann")};
    EXPECT_EQ(AccountProfile::fromJson(named.toJson()), named);
}

// The given name wins if anything is left after trimming, otherwise the family name is used. "
// Ann\n" with "Lee" gives "Ann", while three spaces with " Lee " give "Lee". A nickname alone
// gives no name.
TEST(AccountProfile, DisplayNameFromNameComponents)
{
    struct Row {
        const char* name;
        std::optional<PersonNameComponents> components;
        std::optional<QString> displayName;
    };
    auto components = [](std::optional<QString> given, std::optional<QString> family) {
        PersonNameComponents parts;
        parts.givenName = std::move(given);
        parts.familyName = std::move(family);
        return parts;
    };
    // Filled in directly because the helper above sets just the given and family names.
    PersonNameComponents nicknameOnly;
    nicknameOnly.nickname = QStringLiteral("Annie");
    const Row rows[] = {
        {"no components", std::nullopt, std::nullopt},
        {"given name trimmed", components(QStringLiteral(" Ann\n"), QStringLiteral("Lee")), QStringLiteral("Ann")},
        {"blank given name", components(QStringLiteral("   "), QStringLiteral(" Lee ")), QStringLiteral("Lee")},
        {"family name only", components(std::nullopt, QStringLiteral("Lee")), QStringLiteral("Lee")},
        {"all blank", components(QStringLiteral(" "), QStringLiteral("\t")), std::nullopt},
        {"nickname only", nicknameOnly, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AccountProfile::displayNameFrom(row.components), row.displayName);
    }
}
