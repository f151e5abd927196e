#pragma once

#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace stelvane {

// A set of calendar days, each named by its day ordinal (Calendar::dayOrdinal: consecutive
// days differ by exactly 1), kept ascending without repeats.
class DaySet {
public:
    DaySet() = default;
    DaySet(std::initializer_list<qint64> ordinals)
        : DaySet(std::vector<qint64>(ordinals))
    {
    }
    explicit DaySet(std::vector<qint64> ordinals)
        : m_ordinals(std::move(ordinals))
    {
        std::sort(m_ordinals.begin(), m_ordinals.end());
        m_ordinals.erase(std::unique(m_ordinals.begin(), m_ordinals.end()), m_ordinals.end());
    }

    bool isEmpty() const { return m_ordinals.empty(); }
    bool contains(qint64 ordinal) const { return std::binary_search(m_ordinals.begin(), m_ordinals.end(), ordinal); }
    const std::vector<qint64>& ordinals() const { return m_ordinals; }

private:
    std::vector<qint64> m_ordinals;
};

// The Monday of the ISO week holding the day. Day ordinals are Julian day numbers, and Julian
// day 0 was a Monday.
constexpr qint64 isoWeekMonday(qint64 ordinal)
{
    const qint64 intoWeek = ((ordinal % 7) + 7) % 7;
    return ordinal - intoWeek;
}

} // namespace stelvane
