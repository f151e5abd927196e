#pragma once

#include <QString>

#include <optional>

namespace stelvane {

// The parts of a person's name as a sign-in provider hands them over; any may be absent.
struct PersonNameComponents {
    std::optional<QString> namePrefix;
    std::optional<QString> givenName;
    std::optional<QString> middleName;
    std::optional<QString> familyName;
    std::optional<QString> nameSuffix;
    std::optional<QString> nickname;

    friend bool operator==(const PersonNameComponents&, const PersonNameComponents&) = default;
};

} // namespace stelvane
