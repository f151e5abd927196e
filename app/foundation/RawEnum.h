#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

namespace stelvane {

// Enumerations with string raw values specialise EnumCases:
//   template <> struct EnumCases<PostureState> {
//       static constexpr std::array values{std::pair{PostureState::good, u"good"}, ...};
//   };
// The order of `values` is the declaration order and the order of allCases().
template <class E>
struct EnumCases;

template <class E>
constexpr auto allCases()
{
    std::array<E, EnumCases<E>::values.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i] = EnumCases<E>::values[i].first;
    }
    return cases;
}

template <class E>
QString toRaw(E value)
{
    for (const auto& [candidate, raw] : EnumCases<E>::values) {
        if (candidate == value) {
            return QString::fromUtf16(raw);
        }
    }
    return {};
}

// Exact, case-sensitive match; nothing for an unknown string.
template <class E>
std::optional<E> fromRaw(QStringView raw)
{
    for (const auto& [candidate, text] : EnumCases<E>::values) {
        if (raw == QStringView(text)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Enumerations whose raw values are integers (EnumCases pairs of case and qint64) use these
// in place of toRaw and fromRaw.
template <class E>
constexpr qint64 toRawInteger(E value)
{
    for (const auto& [candidate, raw] : EnumCases<E>::values) {
        if (candidate == value) {
            return raw;
        }
    }
    return 0;
}

// Nothing for an integer that is no case's raw value.
template <class E>
constexpr std::optional<E> fromRawInteger(qint64 raw)
{
    for (const auto& [candidate, value] : EnumCases<E>::values) {
        if (value == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace stelvane
