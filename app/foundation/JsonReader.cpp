#include "app/foundation/JsonReader.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace stelvane::json {
namespace {

using simdjson::SUCCESS;

std::string_view trimmedToken(std::string_view token)
{
    // A raw token runs up to the next structural character, whitespace included.
    while (!token.empty()
        && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r')) {
        token.remove_suffix(1);
    }
    return token;
}

// After a typed read failed: whether the value is JSON of another kind or no JSON at all.
Fault faultOf(ondemand::value& value)
{
    return skip(value) ? Fault::mistyped : Fault::notJson;
}

// A number of any form, correctly rounded. Beyond the double range the number is refused
// (the parser reports it as not a number).
Read<double> numberOf(ondemand::value& value)
{
    double number = 0.0;
    if (value.get_double().get(number) != SUCCESS) {
        return std::unexpected(Fault::notJson);
    }
    return number;
}

} // namespace

Read<void> detail::notTheContainer(ondemand::value& value)
{
    if (auto skipped = skip(value); !skipped) {
        return skipped;
    }
    return std::unexpected(Fault::mistyped);
}

PaddedInput::PaddedInput(const QByteArray& bytes, qsizetype from)
{
    const QByteArrayView body = QByteArrayView(bytes).sliced(from);
    const auto size = static_cast<std::size_t>(body.size());
    // The allocated space after the last byte; data_ptr() is only non-const, and only read here.
    // Raw data wrapped by fromRawData has none.
    const qsizetype spare = const_cast<QByteArray&>(bytes).data_ptr().freeSpaceAtEnd();
    if (spare < padding) {
        m_copy = simdjson::padded_string(body.data(), size);
        m_view = simdjson::padded_string_view(m_copy.data(), m_copy.size(), m_copy.size() + padding);
    } else {
        m_view = simdjson::padded_string_view(body.data(), size, size + static_cast<std::size_t>(spare));
    }
}

std::optional<qint64> wholeNumber(std::string_view literal)
{
    const bool negative = !literal.empty() && literal.front() == '-';
    if (negative) {
        literal.remove_prefix(1);
    }
    const std::size_t fractionStart = literal.find('.');
    const std::size_t exponentStart = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, exponentStart);
    const std::string_view integerPart = mantissa.substr(0, fractionStart);
    const std::string_view fractionPart
        = fractionStart == std::string_view::npos ? std::string_view() : mantissa.substr(fractionStart + 1);

    // The exponent, saturated far beyond anything that could still give a whole int64.
    constexpr std::int64_t exponentCap = 1'000'000'000'000;
    std::int64_t exponent = 0;
    if (exponentStart != std::string_view::npos) {
        std::string_view digits = literal.substr(exponentStart + 1);
        const bool negativeExponent = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        for (const char c : digits) {
            exponent = std::min(exponent * 10 + (c - '0'), exponentCap);
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }

    // The value is digits × 10^scale, with the digits of both parts run together.
    std::int64_t scale = exponent - static_cast<std::int64_t>(fractionPart.size());
    std::string significant;
    significant.reserve(integerPart.size() + fractionPart.size());
    significant.append(integerPart).append(fractionPart);
    const std::size_t firstNonZero = significant.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        return 0; // every zero is whole, "-0" and "0e-9" included
    }
    significant.erase(0, firstNonZero);
    const std::size_t lastNonZero = significant.find_last_not_of('0');
    scale += static_cast<std::int64_t>(significant.size() - 1 - lastNonZero);
    significant.erase(lastNonZero + 1);
    if (scale < 0) {
        return std::nullopt; // a fraction remains
    }
    // 2^63 has 19 digits; anything longer is out of range.
    if (static_cast<std::int64_t>(significant.size()) + scale > 19) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    for (const char c : significant) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    for (std::int64_t i = 0; i < scale; ++i) {
        magnitude *= 10;
    }
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
    if (negative) {
        if (magnitude > largest + 1) {
            return std::nullopt;
        }
        return magnitude == largest + 1 ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    }
    if (magnitude > largest) {
        return std::nullopt;
    }
    return static_cast<qint64>(magnitude);
}

Read<qint64> readInt64(ondemand::value& value)
{
    ondemand::number_type type{};
    if (value.get_number_type().get(type) != SUCCESS) {
        return std::unexpected(faultOf(value));
    }
    if (type == ondemand::number_type::signed_integer) {
        std::int64_t integer = 0;
        if (value.get_int64().get(integer) == SUCCESS) {
            return integer;
        }
    }
    // Any other form: check the literal is a number at all, then judge it exactly.
    const std::string_view literal = trimmedToken(value.raw_json_token());
    if (!numberOf(value)) {
        // Integer literals beyond even the double parser's reach are still numbers.
        return std::unexpected(faultOf(value));
    }
    if (auto whole = wholeNumber(literal)) {
        return *whole;
    }
    return std::unexpected(Fault::mistyped);
}

Read<double> readDouble(ondemand::value& value)
{
    double number = 0.0;
    if (value.get_double().get(number) == SUCCESS) {
        return number;
    }
    return std::unexpected(faultOf(value));
}

Read<bool> readBool(ondemand::value& value)
{
    bool flag = false;
    if (value.get_bool().get(flag) == SUCCESS) {
        return flag;
    }
    return std::unexpected(faultOf(value));
}

Read<std::string_view> readString(ondemand::value& value)
{
    std::string_view text;
    if (value.get_string().get(text) == SUCCESS) {
        return text;
    }
    return std::unexpected(faultOf(value));
}

Read<bool> readNull(ondemand::value& value)
{
    bool isNull = false;
    if (value.is_null().get(isNull) != SUCCESS) {
        return std::unexpected(Fault::notJson);
    }
    return isNull;
}

Read<std::string_view> readKey(ondemand::field& field)
{
    // The raw key ends at the first quote that no backslash escapes (the parser has already
    // found the string's end, so the scan stays inside it).
    const char* const start = reinterpret_cast<const char*>(field.key().raw());
    const char* p = start;
    bool escaped = false;
    while (*p != '"') {
        if (*p == '\\') {
            escaped = true;
            ++p;
        }
        ++p;
    }
    if (!escaped) {
        return std::string_view(start, static_cast<std::size_t>(p - start));
    }
    std::string_view unescaped;
    if (field.unescaped_key().get(unescaped) != SUCCESS) {
        return std::unexpected(Fault::notJson);
    }
    return unescaped;
}

namespace {

// Arrays and objects nest at most this deep: each level is a call of the readers below, and a
// file of nothing but brackets must not run the stack out. The documents read here nest a
// few levels; RFC 8259 leaves the limit to the reader.
constexpr int maxNesting = 128;

Read<void> skipNested(ondemand::value& value, int depth)
{
    ondemand::json_type type{};
    if (value.type().get(type) != SUCCESS) {
        return std::unexpected(Fault::notJson);
    }
    const auto asJson = [](bool ok) -> Read<void> {
        if (!ok) {
            return std::unexpected(Fault::notJson);
        }
        return {};
    };
    const bool nests = type == ondemand::json_type::object || type == ondemand::json_type::array;
    if (nests && depth >= maxNesting) {
        return std::unexpected(Fault::notJson);
    }
    switch (type) {
    case ondemand::json_type::object: {
        auto read = forEachMember(
            value, [depth](std::string_view, ondemand::value& member) { return skipNested(member, depth + 1); });
        return asJson(read.has_value());
    }
    case ondemand::json_type::array: {
        auto read = forEachElement(value, [depth](ondemand::value& element) { return skipNested(element, depth + 1); });
        return asJson(read.has_value());
    }
    case ondemand::json_type::number:
        return asJson(numberOf(value).has_value());
    case ondemand::json_type::string: {
        std::string_view text;
        return asJson(value.get_string().get(text) == SUCCESS);
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        return asJson(value.get_bool().get(flag) == SUCCESS);
    }
    case ondemand::json_type::null: {
        const auto isNull = readNull(value);
        return asJson(isNull && *isNull);
    }
    }
    return std::unexpected(Fault::notJson);
}

Read<QJsonValue> readTreeNested(ondemand::value& value, int depth)
{
    ondemand::json_type type{};
    if (value.type().get(type) != SUCCESS) {
        return std::unexpected(Fault::notJson);
    }
    if ((type == ondemand::json_type::object || type == ondemand::json_type::array) && depth >= maxNesting) {
        return std::unexpected(Fault::notJson);
    }
    switch (type) {
    case ondemand::json_type::object: {
        QJsonObject object;
        auto read = forEachMember(value, [&object, depth](std::string_view key, ondemand::value& member) -> Read<void> {
            auto element = readTreeNested(member, depth + 1);
            if (!element) {
                return std::unexpected(element.error());
            }
            object.insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), *element);
            return {};
        });
        if (!read) {
            return std::unexpected(read.error());
        }
        return object;
    }
    case ondemand::json_type::array: {
        QJsonArray array;
        auto read = forEachElement(value, [&array, depth](ondemand::value& element) -> Read<void> {
            auto item = readTreeNested(element, depth + 1);
            if (!item) {
                return std::unexpected(item.error());
            }
            array.append(*item);
            return {};
        });
        if (!read) {
            return std::unexpected(read.error());
        }
        return array;
    }
    case ondemand::json_type::number: {
        // Whole numbers keep their exact integer; QJsonValue stores qint64 as an integer.
        const std::string_view literal = trimmedToken(value.raw_json_token());
        const auto number = numberOf(value);
        if (!number) {
            return std::unexpected(number.error());
        }
        if (auto whole = wholeNumber(literal)) {
            return QJsonValue(*whole);
        }
        // Qt keeps a whole double up to 2^53 as an integer, so a fraction finer than a double
        // can show (3.0000000000000001, 1e-400) would turn into one. Such a number is refused
        // rather than let through where an integer is expected.
        constexpr double integerStorageLimit = 9'007'199'254'740'992.0; // 2^53
        if (std::trunc(*number) == *number && std::fabs(*number) <= integerStorageLimit) {
            return std::unexpected(Fault::mistyped);
        }
        return QJsonValue(*number);
    }
    case ondemand::json_type::string: {
        auto text = readString(value);
        if (!text) {
            return std::unexpected(text.error());
        }
        return QJsonValue(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
    }
    case ondemand::json_type::boolean: {
        auto flag = readBool(value);
        if (!flag) {
            return std::unexpected(flag.error());
        }
        return QJsonValue(*flag);
    }
    case ondemand::json_type::null: {
        const auto isNull = readNull(value);
        if (!isNull || !*isNull) {
            return std::unexpected(Fault::notJson);
        }
        return QJsonValue(QJsonValue::Null);
    }
    }
    return std::unexpected(Fault::notJson);
}

} // namespace

Read<void> skip(ondemand::value& value)
{
    return skipNested(value, 0);
}

Read<QJsonValue> readTree(ondemand::value& value)
{
    return readTreeNested(value, 0);
}

} // namespace stelvane::json
