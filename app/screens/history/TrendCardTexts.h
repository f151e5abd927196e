#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/LocaleFormat.h"

#include <QString>

#include <array>
#include <optional>

namespace stelvane {

class HistoryTrendViewModel;

// What the trend card's range calendar is picking: one day to jump to, or a start day and then
// an end day.
enum class TrendRangePickerMode { jump, customRange };

// The window menu's presets, in days.
inline constexpr std::array<int, 3> trendWindowPresets{7, 30, 90};

// "30 days".
QString trendWindowTitle(int days);
// The window menu's label: "Custom" while a custom range shows, else the window's length.
QString trendWindowMenuLabel(bool isCustomRange, int windowDays);
// A preset is checked while it is the length of the rolling window shown.
bool trendPresetChecked(int preset, bool isCustomRange, int windowDays);

// "Select a range" or "Jump to date".
QString trendRangePickerTitle(TrendRangePickerMode mode);
// The custom range's prompt: what to pick first, or the pending start ("Mar 9" in the locale's
// order) and that the end comes next.
QString trendCustomRangePrompt(std::optional<Date> pendingStart, const Calendar& calendar, const LocaleFormat& locale);
// Shown alone under the title while nothing is recorded.
QString trendNothingRecordedText();
QString trendEmptyRangeText();

// The earlier period exists while the range starts after the earliest selectable day; the
// later one while it ends before today.
bool trendCanShowEarlier(const HistoryTrendViewModel& model);
bool trendCanShowLater(const HistoryTrendViewModel& model);

} // namespace stelvane
