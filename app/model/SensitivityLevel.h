#pragma once

#include "app/foundation/RawEnum.h"

#include <QString>

namespace stelvane {

// How strict detection is; the settings default is balanced.
enum class SensitivityLevel { relaxed, balanced, strict };

template <>
struct EnumCases<SensitivityLevel> {
    static constexpr std::array values{
        std::pair{SensitivityLevel::relaxed, u"relaxed"},
        std::pair{SensitivityLevel::balanced, u"balanced"},
        std::pair{SensitivityLevel::strict, u"strict"},
    };
};

// "Relaxed", "Balanced" or "Strict", as settings and session screens name a level.
inline QString sensitivityTitle(SensitivityLevel level)
{
    switch (level) {
    case SensitivityLevel::relaxed:
        return QStringLiteral("Relaxed");
    case SensitivityLevel::balanced:
        return QStringLiteral("Balanced");
    case SensitivityLevel::strict:
        break;
    }
    return QStringLiteral("Strict");
}

} // namespace stelvane
