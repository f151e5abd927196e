#pragma once

#include <QList>

#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

// Change detection for observable properties: a setter notifies only when the value really
// changed. A NaN on either side always counts as a change; optionals compare by presence and
// value; lists element by element.
namespace stelvane {

template <class T>
bool sameValue(const T& a, const T& b);

inline bool sameValue(double a, double b)
{
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

inline bool sameValue(float a, float b)
{
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

template <class T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b)
{
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a.has_value() || sameValue(*a, *b);
}

template <class Sequence>
bool sameElements(const Sequence& a, const Sequence& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (decltype(a.size()) i = 0; i < a.size(); ++i) {
        if (!sameValue(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

template <class T>
bool sameValue(const QList<T>& a, const QList<T>& b)
{
    return sameElements(a, b);
}

template <class T>
bool sameValue(const std::vector<T>& a, const std::vector<T>& b)
{
    return sameElements(a, b);
}

template <class T>
bool sameValue(const T& a, const T& b)
{
    return a == b;
}

// Assigns and returns true when the value changed; the caller then emits its NOTIFY signal:
//   if (assignIfChanged(m_state, state)) Q_EMIT stateChanged();
template <class T>
bool assignIfChanged(T& field, const std::type_identity_t<T>& value)
{
    if (sameValue(field, value)) {
        return false;
    }
    field = value;
    return true;
}

} // namespace stelvane
