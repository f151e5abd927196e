#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/screens/history/TrendCalendarDays.h"
#include "app/screens/history/TrendCardTexts.h"
#include "app/ui_kit/KitPopup.h"

namespace stelvane {

class Clock;
class KitEnvironment;
class KitTextBlock;
class TrendCalendarMonth;

// What the range popover shows, from the card's state and the trend model.
struct TrendRangePanelContent {
    TrendRangePickerMode mode = TrendRangePickerMode::jump;
    bool hasRecordedSession = false; // without one only the title and a note show
    QString prompt = {}; // the custom range's prompt; shown in that mode only
    DayRange selectableRange = {};
    TrendCalendarHighlight highlight = {};

    friend bool operator==(const TrendRangePanelContent&, const TrendRangePanelContent&) = default;
};

// The popover of the trend card's range calendar, padded 16 with 12 between its parts: the
// title, then either the note that nothing is recorded yet (240 wide) or, for a custom range,
// the prompt, and the month calendar. It reports the chosen day and the month paged to; what
// they mean is the card's business. Its size follows what it shows.
class TrendRangePanel : public KitPopup {
    Q_OBJECT
public:
    static constexpr int padding = 16;
    static constexpr int spacing = 12;
    static constexpr int noteWidth = 240;

    // `calendar` is the user's until `setCalendar`; `clock`, which tells today, must outlive the
    // panel.
    TrendRangePanel(const KitEnvironment& kit, const Clock& clock, const Calendar& calendar, QWidget* anchor);

    const TrendRangePanelContent& content() const { return m_content; }
    void setContent(const TrendRangePanelContent& content);
    void setVisibleMonth(Date month);
    // The calendar's new calendar, after a change of time zone or locale.
    void setCalendar(const Calendar& calendar);

    QString title() const;
    // The texts on show under the title, in order.
    QStringList shownTexts() const;
    bool showsCalendar() const;
    TrendCalendarMonth& calendar() const { return *m_calendar; }

Q_SIGNALS:
    void daySelected(stelvane::Date day);
    void visibleMonthChanged(stelvane::Date month);

private:
    void apply();
    void fitToContent();

    TrendRangePanelContent m_content;
    KitTextBlock* m_title = nullptr;
    KitTextBlock* m_note = nullptr;
    KitTextBlock* m_prompt = nullptr;
    TrendCalendarMonth* m_calendar = nullptr;
};

} // namespace stelvane
