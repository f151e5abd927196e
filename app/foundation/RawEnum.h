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

} // namespace stelvane
