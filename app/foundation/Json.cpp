#include "app/foundation/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace stelvane::json {
namespace {

Error error(const char* text)
{
    return Error{QString::fromUtf8(text)};
}

Result<QJsonDocument> parse(const QByteArray& bytes)
{
    QJsonParseError parseError{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return std::unexpected(Error{
            QStringLiteral("invalid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString())});
    }
    return document;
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
    return document->object();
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
    return document->array();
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

Result<qint64> toInt64(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::unexpected(error("expected an integer"));
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number) {
        return std::unexpected(error("expected an integer"));
    }
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double limit = 9'223'372'036'854'775'808.0;
    if (number < -limit || number >= limit) {
        return std::unexpected(error("integer out of range"));
    }
    // Prefer the exact integer when the parser kept one (beyond 2^53 a double is inexact).
    return value.toInteger(static_cast<qint64>(number));
}

Result<int> toInt(const QJsonValue& value)
{
    auto wide = toInt64(value);
    if (!wide) {
        return std::unexpected(wide.error());
    }
    if (*wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max()) {
        return std::unexpected(error("integer out of range"));
    }
    return static_cast<int>(*wide);
}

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
