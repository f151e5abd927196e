#pragma once

#include "app/storage/PersonNameComponents.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace stelvane {

// The signed-in account: the provider's stable user identifier and a name to show. Stored as
// JSON {"userID": ..., "displayName": ...}, the name's key omitted when there is none.
struct AccountProfile {
    QString userID;
    std::optional<QString> displayName;

    friend bool operator==(const AccountProfile&, const AccountProfile&) = default;

    QByteArray toJson() const;
    // Unknown keys are ignored; a missing or non-text "userID" or a non-text name fails.
    static std::optional<AccountProfile> fromJson(const QByteArray& bytes);

    // The given name, trimmed; else the formatted full name, trimmed; else nothing.
    static std::optional<QString> displayNameFrom(const std::optional<PersonNameComponents>& components);
};

} // namespace stelvane
