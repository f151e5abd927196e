#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/RawEnum.h"

#include <QString>

namespace stelvane {

// Milestones of use, in display order.
enum class Badge {
    firstCalibration,
    firstTenMinuteSession,
    sevenDayStreak,
    thirtyDayStreak,
    resets25,
    resets100,
    comeback,
    earlyRiser,
};

template <>
struct EnumCases<Badge> {
    static constexpr std::array values{
        std::pair{Badge::firstCalibration, u"firstCalibration"},
        std::pair{Badge::firstTenMinuteSession, u"firstTenMinuteSession"},
        std::pair{Badge::sevenDayStreak, u"sevenDayStreak"},
        std::pair{Badge::thirtyDayStreak, u"thirtyDayStreak"},
        std::pair{Badge::resets25, u"resets25"},
        std::pair{Badge::resets100, u"resets100"},
        std::pair{Badge::comeback, u"comeback"},
        std::pair{Badge::earlyRiser, u"earlyRiser"},
    };
};

// Early risers start a 10-minute session from 05:00:00 to 07:59:59 on the local clock.
constexpr int earlyRiserFirstHour = 5;
constexpr int earlyRiserEndHour = 8;

QString title(Badge badge);
// What the badge asks for; the early riser's names its hours in the calendar's locale on
// today's clock.
QString badgeDetail(Badge badge, Date now, const Calendar& calendar);
// A name in the symbol registry.
QString symbolName(Badge badge);

} // namespace stelvane
