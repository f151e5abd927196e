#pragma once

#include "app/foundation/Date.h"
#include "app/foundation/RawEnum.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>
#include <optional>
#include <utility>

// Strict decoding and encoding of Qt JSON trees. Documents are parsed by the strict reader
// (JsonReader.h), which refuses anything RFC 8259 does not allow and keeps whole numbers as
// exact integers; the helpers below refuse non-finite doubles on encoding, fractions where an
// integer is expected, and any value but true or false as a boolean.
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

// A number whose literal is whole and inside the int64 range; 3.0, 1e3 and -0 pass, 3.5,
// 9223372036854775808 and 1e19 do not. Parsed trees hold exactly such numbers as integers
// (a fraction finer than a double, such as 3.0000000000000001, does not parse); a double built
// in code counts when it is whole and at most 2^53, which Qt stores as an integer.
Result<qint64> toInt64(const QJsonValue& value);
// Integral and inside the int32 range.
Result<int> toInt(const QJsonValue& value);
Result<double> toDouble(const QJsonValue& value);
// Only true and false; numbers and strings are refused.
Result<bool> toBool(const QJsonValue& value);
Result<QString> toString(const QJsonValue& value);

// Non-finite doubles have no JSON form and are refused instead of written as null.
Result<QJsonValue> fromDouble(double value);

// Dates are JSON numbers: seconds since the reference date, with their fraction.
Result<Date> toDate(const QJsonValue& value);
Result<QJsonValue> fromDate(Date value);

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

// Reads the keys of one object in turn with the decoders above and keeps the first failure,
// tagged with its key; later reads do nothing once one has failed.
class ObjectReader {
public:
    explicit ObjectReader(const QJsonObject& object)
        : m_object(object)
    {
    }
    // The reader keeps a reference: a temporary object would be gone before the first read.
    explicit ObjectReader(QJsonObject&&) = delete;

    // A missing or null key fails.
    template <class T, class Decode>
    void required(QStringView key, T& target, Decode decode)
    {
        read(key, target, decode, true);
    }

    // A missing or null key leaves the target as it is.
    template <class T, class Decode>
    void optional(QStringView key, T& target, Decode decode)
    {
        read(key, target, decode, false);
    }

    const QJsonObject& object() const { return m_object; }
    const std::optional<Error>& error() const { return m_error; }

private:
    template <class T, class Decode>
    void read(QStringView key, T& target, Decode decode, bool isRequired)
    {
        if (m_error) {
            return;
        }
        const auto value = field(m_object, key);
        if (!value) {
            if (isRequired) {
                m_error = Error{QStringLiteral("%1: missing").arg(key)};
            }
            return;
        }
        auto decoded = decode(*value);
        if (!decoded) {
            m_error = Error{QStringLiteral("%1: %2").arg(key, decoded.error().message)};
            return;
        }
        target = std::move(*decoded);
    }

    const QJsonObject& m_object;
    std::optional<Error> m_error;
};

} // namespace stelvane::json
