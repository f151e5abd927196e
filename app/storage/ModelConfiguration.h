#pragma once

#include <QString>

#include <optional>

namespace stelvane {

// How a session store container is to be opened: which file (none: in memory only), and
// whether it is mirrored to a cloud database.
struct ModelConfiguration {
    std::optional<QString> name;
    std::optional<QString> location;
    std::optional<QString> cloudDatabase;
    bool allowsSave = true;

    static ModelConfiguration mirrored(const QString& location)
    {
        return {QStringLiteral("Stelvane"), location, QStringLiteral("iCloud.global.orrowin.stelvane"), true};
    }
    static ModelConfiguration local(const QString& location)
    {
        return {QStringLiteral("Stelvane"), location, std::nullopt, true};
    }
    static ModelConfiguration temporary() { return {std::nullopt, std::nullopt, std::nullopt, true}; }

    friend bool operator==(const ModelConfiguration&, const ModelConfiguration&) = default;
};

} // namespace stelvane
