#pragma once

#include "app/foundation/RawEnum.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>
#include <optional>

// Strict decoding and encoding over QJsonDocument. QJsonDocument alone is too lenient for
// stored and outside data: it turns non-finite doubles into null, reads "1.5" where an integer
// is expected, and treats any value as a boolean.
namespace stelvane::json {

struct Error {
    QString message;
    friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

Result<QJsonObject> parseObject(const QByteArray& bytes);
Result<QJsonArray> parseArray(const QByteArray& bytes);
QByteArray serialize(const QJsonObject& object);
QByteArray serialize(const QJsonArray& array);

// The value under key; a null counts as absent.
std::optional<QJsonValue> field(const QJsonObject& object, QStringView key);

// Integral and inside the int64 range; 3.0 passes, 3.5 and 1e19 do not.
Result<qint64> toInt64(const QJsonValue& value);
// Integral and inside the int32 range.
Result<int> toInt(const QJsonValue& value);
Result<double> toDouble(const QJsonValue& value);
// Only true and false; numbers and strings are refused.
Result<bool> toBool(const QJsonValue& value);
Result<QString> toString(const QJsonValue& value);

// Non-finite doubles have no JSON form and are refused instead of written as null.
Result<QJsonValue> fromDouble(double value);

// Raw-value enumerations decode only from an exact, case-sensitive string.
template <class E>
Result<E> toEnum(const QJsonValue& value)
{
    if (!value.isString()) {
        return std::unexpected(Error{QStringLiteral("expected a string")});
    }
    if (auto decoded = fromRaw<E>(value.toString())) {
        return *decoded;
    }
    return std::unexpected(Error{QStringLiteral("unknown value \"%1\"").arg(value.toString())});
}

template <class E>
QJsonValue fromEnum(E value)
{
    return QJsonValue(toRaw(value));
}

} // namespace stelvane::json
