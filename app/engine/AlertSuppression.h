#pragma once

#include <QtGlobal>

namespace stelvane {

// The reasons that currently silence cues and notifications, as a set of bits. Empty means
// nothing is silenced; warnings and break prompts are still counted while it is not.
struct AlertSuppression {
    qint64 rawValue = 0;

    static constexpr AlertSuppression screenLocked() { return {1}; }
    static constexpr AlertSuppression asleep() { return {2}; }

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(AlertSuppression member) const { return (rawValue & member.rawValue) == member.rawValue; }
    constexpr void insert(AlertSuppression member) { rawValue |= member.rawValue; }
    constexpr void remove(AlertSuppression member) { rawValue &= ~member.rawValue; }

    friend constexpr bool operator==(AlertSuppression, AlertSuppression) = default;
};

} // namespace stelvane
