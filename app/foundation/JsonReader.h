#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <simdjson.h>

#include <expected>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// The strict JSON reader under every document the app reads: RFC 8259 and nothing more (no
// ".5", "1.", "+1", leading zeros, NaN, comments, trailing commas, raw control characters in
// strings, invalid UTF-8, byte order mark or text after the value). Whole numbers are judged
// exactly from their literal, never through a double; other numbers are read correctly
// rounded, and a number beyond the double range is refused.
//
// Streaming readers (the backup file) walk the document value by value with the helpers below
// and keep no tree; `json::parseObject` and `json::parseArray` build a Qt tree from the same
// walk. Everything here keeps its state in the caller's parser and may run on any thread.
namespace stelvane::json {

namespace ondemand = simdjson::ondemand;

// Why a read failed: the text is not JSON at all, or it is JSON but not what was asked for
// (another type, a fraction or an out-of-range number for an integer). A document that is
// not JSON stays malformed whatever else is wrong with it, so the two are kept apart.
enum class Fault { notJson, mistyped };

template <class T>
using Read = std::expected<T, Fault>;

// The bytes as the parser needs them, followed by padding it may read: the bytes' own spare
// capacity when there is enough (readers of large files reserve it), otherwise a padded copy.
class PaddedInput {
public:
    static constexpr qsizetype padding = simdjson::SIMDJSON_PADDING;

    // The bytes from `from` on; what lies before is not read.
    explicit PaddedInput(const QByteArray& bytes, qsizetype from = 0);
    simdjson::padded_string_view view() const { return m_view; }

private:
    simdjson::padded_string m_copy;
    simdjson::padded_string_view m_view;
};

// The value of a number literal that denotes a whole number in the int64 range ("42", "-0",
// "2.0", "25e-1" is not whole, "1e3" is); nothing otherwise. The literal must be valid JSON.
std::optional<qint64> wholeNumber(std::string_view literal);

// Typed reads of one value. On failure the value is still read through to its end, so the
// caller can carry on with the rest of the document when the fault is `mistyped`.
Read<qint64> readInt64(ondemand::value& value);
Read<double> readDouble(ondemand::value& value);
Read<bool> readBool(ondemand::value& value);
// The unescaped UTF-8 text; valid until the parser reads the next document.
Read<std::string_view> readString(ondemand::value& value);
Read<bool> readNull(ondemand::value& value);
// Reads the value through to its end, checking every part of it. Arrays and objects nested
// more than 128 deep are not JSON to these readers (notJson).
Read<void> skip(ondemand::value& value);
// The value as a Qt tree; whole numbers in range are integers, other numbers doubles, and of
// two equal keys in an object the later one wins. A fraction that rounds to a whole double of
// at most 2^53 is mistyped: the tree would hold it as an integer. Nesting as for skip.
Read<QJsonValue> readTree(ondemand::value& value);

// An object key: the raw text between the quotes when it holds no escape, else the unescaped
// text (in the parser's buffer).
Read<std::string_view> readKey(ondemand::field& field);

namespace detail {

// A value that is not the container asked for: read through, then reported as mistyped.
Read<void> notTheContainer(ondemand::value& value);

// Visits every entry of an object or array: a notJson fault stops at once, a mistyped one is
// reported after the last entry.
template <class Container, class Visit>
Read<void> visitEntries(Container& container, Visit&& visit)
{
    bool mistyped = false;
    for (auto entry : container) {
        if (auto read = visit(entry); !read) {
            if (read.error() == Fault::notJson) {
                return read;
            }
            mistyped = true;
        }
    }
    if (mistyped) {
        return std::unexpected(Fault::mistyped);
    }
    return {};
}

} // namespace detail

// Calls `member(key, value)` for each member of an object in order; `member` returns a
// Read<void> and must read its value. Stops at the first notJson fault; a mistyped member is
// reported after the rest of the object has been read.
template <class Member>
Read<void> forEachMember(ondemand::value& value, Member&& member)
{
    ondemand::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) {
        return detail::notTheContainer(value);
    }
    return detail::visitEntries(object, [&member](auto entry) -> Read<void> {
        ondemand::field field;
        if (std::move(entry).get(field) != simdjson::SUCCESS) {
            return std::unexpected(Fault::notJson);
        }
        const auto key = readKey(field);
        if (!key) {
            return std::unexpected(key.error());
        }
        ondemand::value memberValue = field.value();
        return member(*key, memberValue);
    });
}

// Calls `element(value)` for each element of an array in order, with the same rules. When
// `count` is given, it is first called with the number of elements (which takes a quick pass
// over the array), so that a list can be sized once instead of growing.
template <class Element, class Count = std::nullptr_t>
Read<void> forEachElement(ondemand::value& value, Element&& element, Count&& count = nullptr)
{
    ondemand::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS) {
        return detail::notTheContainer(value);
    }
    if constexpr (!std::is_same_v<std::remove_cvref_t<Count>, std::nullptr_t>) {
        // A malformed array is not counted; reading it then reports the fault.
        std::size_t elements = 0;
        if (array.count_elements().get(elements) == simdjson::SUCCESS) {
            count(elements);
        }
    }
    return detail::visitEntries(array, [&element](auto entry) -> Read<void> {
        ondemand::value elementValue;
        if (std::move(entry).get(elementValue) != simdjson::SUCCESS) {
            return std::unexpected(Fault::notJson);
        }
        return element(elementValue);
    });
}

// Reads one whole document: `root(value)` reads its top-level value, which must be an object
// or an array, and nothing but whitespace may follow it.
template <class Root>
Read<void> readDocument(ondemand::parser& parser, const PaddedInput& input, Root&& root)
{
    ondemand::document document;
    if (parser.iterate(input.view()).get(document) != simdjson::SUCCESS) {
        return std::unexpected(Fault::notJson);
    }
    // A scalar at the top level is refused by get_value (and by every reader of ours).
    ondemand::value value;
    if (document.get_value().get(value) != simdjson::SUCCESS) {
        return std::unexpected(Fault::notJson);
    }
    const auto read = root(value);
    if (!read && read.error() == Fault::notJson) {
        return read;
    }
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) {
        return std::unexpected(Fault::notJson);
    }
    return read;
}

} // namespace stelvane::json
