/*
 * Holds the trend card's wording and its small yes-or-no rules as free functions of their
 * arguments, with no state of their own, so the card, its menu and its popovers can share them.
 */
#include "app/screens/history/TrendCardTexts.h"

#include "app/screen_models/HistoryTrendViewModel.h"

namespace stelvane {

QString trendWindowTitle(int days)
{
    return QStringLiteral("%1 days").arg(days);
}

QString trendWindowMenuLabel(bool isCustomRange, int windowDays)
{
    return isCustomRange ? QStringLiteral("Custom") : trendWindowTitle(windowDays);
}

// With windowDays at 30 only the 30 preset is checked, and while a custom range shows none is,
// whatever windowDays holds.
bool trendPresetChecked(int preset, bool isCustomRange, int windowDays)
{
    return !isCustomRange && preset == windowDays;
}

QString trendRangePickerTitle(TrendRangePickerMode mode)
{
    return mode == TrendRangePickerMode::customRange ? QStringLiteral("Select a range")
                                                     : QStringLiteral("Jump to date");
}

QString trendCustomRangePrompt(std::optional<Date> pendingStart, const Calendar& calendar, const LocaleFormat& locale)
{
    if (!pendingStart) {
        return QStringLiteral("Pick the start day, then the end day.");
    }
    // The day is formatted in the calendar's own time zone, as its midnight could fall on the
    // previous date in another zone.
    return QStringLiteral("Start ") + locale.date(*pendingStart, u"MMMd", calendar.timeZone())
        + QStringLiteral(" \u2014 now pick the end day.");
}

QString trendNothingRecordedText()
{
    return QStringLiteral("Available once you've recorded a session.");
}

QString trendEmptyRangeText()
{
    return QStringLiteral(
        "No monitored days in this period. Use the arrows or the range calendar to look at another one.");
}

bool trendCanShowEarlier(const HistoryTrendViewModel& model)
{
    return model.rangeStart() > model.earliestSelectableDay();
}

// The comparison is strict, so a range that ends on the last selectable day has no later period.
bool trendCanShowLater(const HistoryTrendViewModel& model)
{
    return model.rangeEnd() < model.selectableRange().last;
}

} // namespace stelvane
