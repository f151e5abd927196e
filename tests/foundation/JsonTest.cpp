/*
 * Checks the strict JSON helpers: text is parsed into Qt's JSON values, and typed converters then
 * either give a value or refuse, without coercing one type into another. Numbers get the closest
 * look, since an integer beyond the exact range of a double must survive while one that is out of
 * range or has a fraction must be refused. The last test follows ObjectReader, which reads several
 * fields in a row and remembers its first failure.
 */
#include "app/foundation/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace json = stelvane::json;

namespace {

// Wraps the text in brackets because the parser takes whole arrays or objects, then returns the
// one element. If parsing fails, it records the failure and returns a null value, so the caller
// goes on without touching an empty result.
QJsonValue parsedValue(const char* text)
{
    const auto array = json::parseArray(QByteArray("[") + text + "]");
    EXPECT_TRUE(array.has_value()) << text;
    return array ? array->at(0) : QJsonValue();
}

enum class Flavour { plain, fancy };

} // namespace

template <>
struct stelvane::EnumCases<Flavour> {
    // Pairs each enumerator with its text in the file. The specialization has to stand before the
    // first use of the enum with the JSON helpers, which would otherwise instantiate the general
    // template.
    static constexpr std::array values{std::pair{Flavour::plain, u"plain"}, std::pair{Flavour::fancy, u"fancy"}};
};

TEST(Json, IntegersMustBeIntegralAndInRange)
{
    struct Row {
        const char* name;
        const char* text;
        std::optional<qint64> expected;
    };
    // The largest int64, 9223372036854775807, has no exact double; the nearest is
    // 9223372036854775808, already out of range. The rows around the limits therefore pass only if
    // the digits are read exactly, also when written with a fraction of zeros or with an exponent.
    const Row rows[] = {
        {"small", "42", 42},
        {"negative", "-7", -7},
        {"integral double", "3.0", 3},
        {"exponent form", "1e3", 1000},
        {"fraction", "3.5", std::nullopt},
        {"smallest int64", "-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"largest int64", "9223372036854775807", std::numeric_limits<qint64>::max()},
        {"one above int64", "9223372036854775808", std::nullopt},
        {"one below int64", "-9223372036854775809", std::nullopt},
        {"largest int64 with a fraction part", "9223372036854775807.000", std::numeric_limits<qint64>::max()},
        {"largest int64 by exponent", "92233720368547758070e-1", std::numeric_limits<qint64>::max()},
        {"zero with a large exponent", "0.000e99999", 0},
        {"negative zero", "-0", 0},
        {"above int64", "1e19", std::nullopt},
        {"below int64", "-1e19", std::nullopt},
        {"string", "\"3\"", std::nullopt},
        {"boolean", "true", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = json::toInt64(parsedValue(row.text));
        // Stops the test on a mismatch, so the dereference below always has a value.
        ASSERT_EQ(result.has_value(), row.expected.has_value());
        if (row.expected) {
            EXPECT_EQ(*result, *row.expected);
        }
    }
    // A tree would keep these fractions as integers, so they do not parse at all.
    EXPECT_FALSE(json::parseArray("[3.0000000000000001]").has_value());
    // This number is tiny but not zero, and rounding would turn it into the integer 0. The row
    // "0.000e99999" above is different: its digits are all zero, so it is exactly 0.
    EXPECT_FALSE(json::parseArray("[1e-99999999999999999999]").has_value());
    // One above the largest int, which would still fit an int64; the smallest int is accepted.
    EXPECT_FALSE(json::toInt(parsedValue("2147483648")).has_value());
    EXPECT_EQ(json::toInt(parsedValue("-2147483648")).value(), std::numeric_limits<int>::min());
}

TEST(Json, NumbersAreReadCorrectlyRounded)
{
    struct Row {
        const char* text;
        double expected;
    };
    // 9007199254740993 is 2^53 + 1 and lies midway between two doubles; the tie goes to the even
    // one, 9007199254740992. The rows with e-308 and e-324 cover the subnormal range, down to its
    // smallest value.
    const Row rows[] = {
        {"0.1", 0.1},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"9007199254740993", 9007199254740992.0},
        {"9223372036854775807", 9223372036854775808.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(json::toDouble(parsedValue(row.text)).value(), row.expected);
    }
}

TEST(Json, BooleansStringsAndNullsAreStrict)
{
    EXPECT_FALSE(json::toBool(parsedValue("1")).has_value());
    EXPECT_FALSE(json::toBool(parsedValue("\"true\"")).has_value());
    EXPECT_TRUE(json::toBool(parsedValue("true")).value());
    EXPECT_FALSE(json::toString(parsedValue("5")).has_value());

    const auto object = json::parseObject(R"({"a": null, "b": 0})").value();
    EXPECT_FALSE(json::field(object, u"a").has_value());
    EXPECT_FALSE(json::field(object, u"missing").has_value());
    // Zero is a value and is found, whereas null counts as absent, just like a missing key.
    EXPECT_TRUE(json::field(object, u"b").has_value());
}

TEST(Json, NonFiniteDoublesRefuseToEncode)
{
    EXPECT_FALSE(json::fromDouble(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE(json::fromDouble(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(json::fromDouble(-std::numeric_limits<double>::infinity()).has_value());
    EXPECT_EQ(json::fromDouble(-0.5).value().toDouble(), -0.5);
    // Dates travel as plain numbers and so share the refusal of infinity; a date written as text
    // is refused as well.
    EXPECT_FALSE(json::fromDate(stelvane::Date{std::numeric_limits<double>::infinity()}).has_value());
    EXPECT_EQ(json::toDate(json::fromDate(stelvane::Date{-12.000125}).value()), stelvane::Date{-12.000125});
    EXPECT_FALSE(json::toDate(QJsonValue(QStringLiteral("2024-01-01"))).has_value());
}

TEST(Json, EnumsDecodeOnlyFromExactRawValues)
{
    EXPECT_EQ(json::toEnum<Flavour>(QJsonValue(QStringLiteral("fancy"))).value(), Flavour::fancy);
    // Case and blanks count: neither "Fancy" nor "fancy " matches, and a number is not taken as an
    // index.
    EXPECT_FALSE(json::toEnum<Flavour>(QJsonValue(QStringLiteral("Fancy"))).has_value());
    EXPECT_FALSE(json::toEnum<Flavour>(QJsonValue(QStringLiteral("fancy "))).has_value());
    EXPECT_FALSE(json::toEnum<Flavour>(QJsonValue(1)).has_value());
    EXPECT_EQ(json::fromEnum(Flavour::plain).toString(), QStringLiteral("plain"));
    EXPECT_EQ(stelvane::allCases<Flavour>().size(), 2U);
}

TEST(Json, ParseErrorsAndWrongDocumentKindsAreReported)
{
    EXPECT_FALSE(json::parseObject("{").has_value());
    // Well-formed JSON, but of the other kind, is refused just as broken text is.
    EXPECT_FALSE(json::parseObject("[]").has_value());
    EXPECT_FALSE(json::parseArray("{}").has_value());
    EXPECT_FALSE(json::parseObject("").has_value());
}

TEST(Json, ObjectReaderKeepsTheFirstFailureWithItsKey)
{
    const auto object = json::parseObject(R"({"n": 4, "gone": null, "bad": "x", "later": 7})").value();
    qint64 n = 0;
    // Starts at -1 so that the check below can tell an untouched variable from one that was reset
    // to 0.
    qint64 gone = -1;
    qint64 later = 0;
    json::ObjectReader reader(object);
    reader.required(u"n", n, json::toInt64);
    reader.optional(u"gone", gone, json::toInt64);
    reader.optional(u"absent", gone, json::toInt64);
    EXPECT_FALSE(reader.error().has_value());
    // An optional field may be null or absent, but one that is present with the wrong type is an
    // error, and n keeps its earlier 4.
    reader.optional(u"bad", n, json::toInt64);
    // "later" holds a valid 7, yet it stays 0: after the first failure the reader assigns nothing
    // more, and the error goes on naming "bad".
    reader.required(u"later", later, json::toInt64);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(gone, -1);
    EXPECT_EQ(later, 0);
    ASSERT_TRUE(reader.error().has_value());
    EXPECT_TRUE(reader.error()->message.startsWith(QStringLiteral("bad:")));

    // A new reader is needed because the first one keeps its error. The null that passed as
    // optional above fails here as required.
    json::ObjectReader strict(object);
    strict.required(u"gone", gone, json::toInt64);
    ASSERT_TRUE(strict.error().has_value());
    EXPECT_TRUE(strict.error()->message.startsWith(QStringLiteral("gone:")));
}
