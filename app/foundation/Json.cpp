#include "app/foundation/Json.h"

#include "app/foundation/JsonReader.h"

#include <QJsonDocument>
#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <limits>

namespace stelvane::json {
namespace {

Error error(const char* text)
{
    return Error{QString::fromUtf8(text)};
}

// Every fault of the reader ends as the one message "invalid JSON", including brackets nested too
// deep and numbers that readTree refuses. The tree holds its own copies of the strings, so it can
// outlive the parser and the input.
Result<QJsonValue> parse(const QByteArray& bytes)
{
    const PaddedInput input(bytes);
    ondemand::parser parser;
    QJsonValue tree;
    const auto read = readDocument(parser, input, [&tree](ondemand::value& root) -> Read<void> {
        auto value = readTree(root);
        if (!value) {
            return std::unexpected(value.error());
        }
        tree = std::move(*value);
        return {};
    });
    if (!read) {
        return std::unexpected(error("invalid JSON"));
    }
    return tree;
}

} // namespace

Result<QJsonObject> parseObject(const QByteArray& bytes)
{
    auto document = parse(bytes);
    if (!document) {
        return std::unexpected(document.error());
    }
    if (!document->isObject()) {
        return std::unexpected(error("expected a JSON object"));
    }
    return document->toObject();
}

Result<QJsonArray> parseArray(const QByteArray& bytes)
{
    auto document = parse(bytes);
    if (!document) {
        return std::unexpected(document.error());
    }
    if (!document->isArray()) {
        return std::unexpected(error("expected a JSON array"));
    }
    return document->toArray();
}

QByteArray serialize(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray serialize(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QJsonValue> field(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return value;
}

// isDouble() is true for whole numbers and fractions alike. The variant's type shows how the
// number is stored: 3 gives LongLong, 3.5 gives Double.
Result<qint64> toInt64(const QJsonValue& value)
{
    // The reader stores every whole number of the int64 range as an integer, judged from its
    // literal; a double here is a fraction or out of range, however whole it may look after
    // rounding (3.0000000000000001 reads as the double 3).
    if (!value.isDouble() || value.toVariant().typeId() != QMetaType::LongLong) {
        return std::unexpected(error("expected an integer in the 64-bit range"));
    }
    return value.toInteger();
}

Result<int> toInt(const QJsonValue& value)
{
    auto wide = toInt64(value);
    if (!wide) {
        return std::unexpected(wide.error());
    }
    // Compared in 64 bits before the cast, which would otherwise change the value: 2147483648
    // passes toInt64 but is refused here.
    if (*wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max()) {
        return std::unexpected(error("integer out of range"));
    }
    return static_cast<int>(*wide);
}

// Integers pass as well, but above 2^53 they may be rounded: 9007199254740993 comes back as
// 9007199254740992.
Result<double> toDouble(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::unexpected(error("expected a number"));
    }
    return value.toDouble();
}

Result<bool> toBool(const QJsonValue& value)
{
    if (!value.isBool()) {
        return std::unexpected(error("expected a boolean"));
    }
    return value.toBool();
}

// Checked first because QJsonValue::toString() gives an empty string for other kinds, which would
// look like a real value.
Result<QString> toString(const QJsonValue& value)
{
    if (!value.isString()) {
        return std::unexpected(error("expected a string"));
    }
    return value.toString();
}

Result<QJsonValue> fromDouble(double value)
{
    if (!std::isfinite(value)) {
        return std::unexpected(error("non-finite number cannot be encoded"));
    }
    return QJsonValue(value);
}

Result<Date> toDate(const QJsonValue& value)
{
    auto seconds = toDouble(value);
    if (!seconds) {
        return std::unexpected(seconds.error());
    }
    return Date{*seconds};
}

Result<QJsonValue> fromDate(Date value)
{
    return fromDouble(value.secondsSinceReference);
}

} // namespace stelvane::json
