#pragma once

#include "app/foundation/Json.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace stelvane::fuzz {

inline void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Whatever the strict reader accepts is JSON, so Qt's more lenient parser must take it too.
inline void checkStrictIsJson(const QByteArray& bytes)
{
    const bool strict = json::parseObject(bytes).has_value() || json::parseArray(bytes).has_value();
    if (strict) {
        QJsonParseError error{};
        QJsonDocument::fromJson(bytes, &error);
        require(error.error == QJsonParseError::NoError);
    }
}

} // namespace stelvane::fuzz
