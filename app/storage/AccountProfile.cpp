/*
 * Converts the account profile to and from its stored JSON and picks the name to show from a
 * person's name parts. Both directions use the same two keys, and reading gives a whole profile or
 * none.
 */
#include "app/storage/AccountProfile.h"

#include "app/foundation/Json.h"

#include <QStringList>

namespace stelvane {

namespace {

// Profiles already stored use these keys. Renaming userID would make them fail to load, and
// renaming displayName would lose their names.
const QString userIDKey = QStringLiteral("userID");
const QString displayNameKey = QStringLiteral("displayName");

// The default rendering of a full name: given then family name.
QString formattedName(const PersonNameComponents& components)
{
    QStringList parts;
    // Blank parts are skipped, so the join never leaves a stray space at either end.
    for (const auto& part : {components.givenName, components.familyName}) {
        if (part && !part->trimmed().isEmpty()) {
            parts += part->trimmed();
        }
    }
    return parts.join(u' ');
}

} // namespace

QByteArray AccountProfile::toJson() const
{
    QJsonObject object{{userIDKey, userID}};
    if (displayName) {
        object.insert(displayNameKey, *displayName);
    }
    return json::serialize(object);
}

std::optional<AccountProfile> AccountProfile::fromJson(const QByteArray& bytes)
{
    const auto object = json::parseObject(bytes);
    if (!object) {
        return std::nullopt;
    }
    AccountProfile profile;
    json::ObjectReader reader(*object);
    reader.required(userIDKey, profile.userID, json::toString);
    reader.optional(displayNameKey, profile.displayName, json::toString);
    // One check covers both fields; on an error the half-filled profile is dropped.
    if (reader.error()) {
        return std::nullopt;
    }
    return profile;
}

std::optional<QString> AccountProfile::displayNameFrom(const std::optional<PersonNameComponents>& components)
{
    if (!components) {
        return std::nullopt;
    }
    // A usable given name is returned alone, even when there is a family name. The full name is
    // therefore reached only with a missing or blank given name: "  " with "Rossi " gives "Rossi".
    if (components->givenName) {
        const QString given = components->givenName->trimmed();
        if (!given.isEmpty()) {
            return given;
        }
    }
    const QString formatted = formattedName(*components).trimmed();
    if (!formatted.isEmpty()) {
        return formatted;
    }
    return std::nullopt;
}

} // namespace stelvane
