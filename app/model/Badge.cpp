/*
 * Maps each Badge to the English title, the explanatory sentence and the symbol name that go with
 * it. The three functions are separate switches that hold no state and never consult one another.
 * Only badgeDetail needs a time and a calendar, and only for the early riser, whose sentence is
 * built from the same hour constants that badge evaluation tests against.
 */
#include "app/model/Badge.h"

#include "app/model/HourOfDayText.h"

namespace stelvane {

QString title(Badge badge)
{
    switch (badge) {
    case Badge::firstCalibration:
        return QStringLiteral("First calibration");
    case Badge::firstTenMinuteSession:
        return QStringLiteral("First 10-minute session");
    case Badge::sevenDayStreak:
        return QStringLiteral("7-day streak");
    case Badge::thirtyDayStreak:
        return QStringLiteral("30-day streak");
    case Badge::resets25:
        return QStringLiteral("25 resets");
    case Badge::resets100:
        return QStringLiteral("100 resets");
    case Badge::comeback:
        return QStringLiteral("Comeback");
    case Badge::earlyRiser:
        return QStringLiteral("Early riser");
    }
    // Reached only by a value outside the enumerators, which gives a null string. Without a
    // default label, a compiler that warns about unhandled enumerators can point at a badge added
    // without a title.
    return {};
}

QString badgeDetail(Badge badge, Date now, const Calendar& calendar)
{
    switch (badge) {
    // The figures in these sentences are plain text, so a changed target in BadgeStatus.cpp needs
    // its wording changed here too.
    case Badge::firstCalibration:
        return QStringLiteral("Set your neutral posture.");
    case Badge::firstTenMinuteSession:
        return QStringLiteral("Complete a session of 10 minutes or more.");
    case Badge::sevenDayStreak:
        return QStringLiteral("Monitor your posture seven days in a row.");
    case Badge::thirtyDayStreak:
        return QStringLiteral("Monitor your posture thirty days in a row.");
    case Badge::resets25:
        return QStringLiteral("Take 25 movement breaks.");
    case Badge::resets100:
        return QStringLiteral("Take 100 movement breaks.");
    case Badge::comeback:
        return QStringLiteral("Come back after a week away.");
    // The end hour is exclusive in the test: with 8 as the end, a start at 07:59:59 counts and one
    // at 08:00:00 does not.
    case Badge::earlyRiser:
        return QStringLiteral("A 10-minute session started between ")
            + hourOfDayText(earlyRiserFirstHour, now, calendar) + QStringLiteral(" and ")
            + hourOfDayText(earlyRiserEndHour, now, calendar) + QStringLiteral(".");
    }
    return {};
}

QString symbolName(Badge badge)
{
    switch (badge) {
    case Badge::firstCalibration:
        return QStringLiteral("scope");
    case Badge::firstTenMinuteSession:
        return QStringLiteral("timer");
    case Badge::sevenDayStreak:
        return QStringLiteral("flame");
    case Badge::thirtyDayStreak:
        return QStringLiteral("flame.circle");
    case Badge::resets25:
        return QStringLiteral("figure.walk");
    case Badge::resets100:
        return QStringLiteral("figure.walk.motion");
    case Badge::comeback:
        return QStringLiteral("arrow.uturn.backward.circle");
    case Badge::earlyRiser:
        return QStringLiteral("sunrise");
    }
    return {};
}

} // namespace stelvane
