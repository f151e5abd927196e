#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/screen_models/TrendMetric.h"
#include "app/screens/history/TrendCardTexts.h"
#include "app/ui_kit/CardView.h"

#include <optional>

class QAbstractButton;

namespace stelvane {

class Clock;
class HistoryTrendViewModel;
class KitAnimation;
class KitEnvironment;
class KitTextBlock;
class SegmentedPicker;
class TextButton;
class TrendChartView;
class TrendEmptyState;
class TrendRangePanel;
class TrendWindowMenuButton;

// The Trends card: "Trends" with how many days of the range are tracked and the window menu
// (7, 30 or 90 days, or a custom range); the earlier and later periods around a button that
// names the range and opens a calendar to jump to any period by its last day; the metric
// picker; then the summary row and the chart, or an empty state when no day of the range has
// data. "Custom range…" opens a calendar that takes a start day and then an end day.
//
// The card keeps only view state: the metric, the day under the pointer (cleared by every
// move of the range, never by a preset), which popover is open, the calendar's mode, its
// pending start and the month it shows. Closing a popover for any reason drops the pending
// start, and any change of the range's end closes both. It follows the model in place and
// asks it to refresh each time it comes on screen. Main thread only.
class TrendCard : public CardView {
    Q_OBJECT
public:
    static constexpr int spacing = 14;

    // The model, the clock and the kit must outlive the card.
    TrendCard(const KitEnvironment& kit, const Clock& clock, HistoryTrendViewModel& model, QWidget* parent = nullptr);
    ~TrendCard() override;

    TrendMetric metric() const { return m_metric; }
    void setMetric(TrendMetric metric);
    std::optional<Date> selectedDate() const;
    bool showsJumpPicker() const { return m_showJumpPicker; }
    bool showsCustomRangePicker() const { return m_showCustomRangePicker; }
    TrendRangePickerMode pickerMode() const { return m_pickerMode; }
    std::optional<Date> pendingRangeAnchor() const { return m_pendingRangeAnchor; }
    Date visibleMonth() const { return m_visibleMonth; }

    // What the controls do.
    void choosePreset(int days);
    void openCustomRangePicker();
    void openJumpPicker();
    void showEarlierPeriod();
    void showLaterPeriod();
    void chooseDay(Date day);

    QString trackedDaysText() const;
    TrendWindowMenuButton& windowMenu() const { return *m_windowMenu; }
    QAbstractButton& earlierButton() const;
    QAbstractButton& laterButton() const;
    TextButton& jumpButton() const { return *m_jump; }
    SegmentedPicker& metricPicker() const { return *m_metricPicker; }
    TrendChartView& chart() const { return *m_chart; }
    TrendEmptyState& emptyState() const { return *m_empty; }
    TrendRangePanel& jumpPanel() const { return *m_jumpPanel; }
    TrendRangePanel& customRangePanel() const { return *m_customRangePanel; }
    // Lands a running change of metric and the value's roll.
    void finishTransitions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makePeriodControls();
    void showModel();
    // Moves the view state's days to the same dates in the model's new calendar and hands it on.
    void followCalendar(const Calendar& calendar);
    void showPanels();
    void openPicker(TrendRangePickerMode mode);
    void setPickerShown(TrendRangePickerMode mode, bool shown);
    void pickerDismissed(TrendRangePickerMode mode);
    void fadeInChart();

    const KitEnvironment& m_kit;
    HistoryTrendViewModel& m_model;
    Calendar m_calendar; // the model's, as last shown

    TrendMetric m_metric = TrendMetric::posture;
    bool m_showJumpPicker = false;
    bool m_showCustomRangePicker = false;
    TrendRangePickerMode m_pickerMode = TrendRangePickerMode::jump;
    std::optional<Date> m_pendingRangeAnchor;
    Date m_visibleMonth;
    std::optional<Date> m_shownRangeEnd;

    KitTextBlock* m_tracked = nullptr;
    TrendWindowMenuButton* m_windowMenu = nullptr;
    QAbstractButton* m_earlier = nullptr;
    TextButton* m_jump = nullptr;
    QAbstractButton* m_later = nullptr;
    SegmentedPicker* m_metricPicker = nullptr;
    TrendChartView* m_chart = nullptr;
    TrendEmptyState* m_empty = nullptr;
    TrendRangePanel* m_jumpPanel = nullptr;
    TrendRangePanel* m_customRangePanel = nullptr;
    KitAnimation* m_fade = nullptr;
};

} // namespace stelvane
