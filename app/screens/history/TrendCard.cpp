/*
 * Builds the trend card and keeps it in step with the trend model. Control runs in a loop: a
 * button, menu or calendar pick changes the model, its changed signal calls showModel, and that
 * rewrites the labels, the chart and both popovers from the model and the card's own view state.
 * Changes to view state alone, such as a new metric or a pending range start, call showModel or
 * showPanels directly. The two popovers share one mode, one pending start and one visible month,
 * so openPicker sets these before it shows a panel.
 */
#include "app/screens/history/TrendCard.h"

#include "app/foundation/Clock.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/CalendarGridDay.h"
#include "app/screen_models/HistoryTrendViewModel.h"
#include "app/screens/history/CalendarPageButton.h"
#include "app/screens/history/TrendCalendarMonth.h"
#include "app/screens/history/TrendEmptyState.h"
#include "app/screens/history/TrendRangePanel.h"
#include "app/screens/history/TrendWindowMenuButton.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/KitText.h"
#include "app/ui_kit/RollingText.h"
#include "app/ui_kit/SegmentedPicker.h"
#include "app/ui_kit/TextButton.h"
#include "app/ui_kit/TrendChartView.h"
#include "shared/TypeRamp.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace stelvane {

namespace {

using namespace std::chrono_literals;

constexpr auto metricFade = 250ms;
constexpr int headerTitleSpacing = 2;
constexpr int controlSpacing = 8;
constexpr int minimumSpacer = 8;
// The window menu's label carries this much room above its text, which the title column
// matches so that both first lines share a baseline.
constexpr int menuLabelInset = 2;

QString jumpHelp()
{
    return QStringLiteral("Jump to a specific period");
}

// Titles follow the order of EnumCases, because the picker's index is turned back into a metric
// through the same table.
QList<QString> metricTitles()
{
    QList<QString> titles;
    for (const auto& [metric, raw] : EnumCases<TrendMetric>::values) {
        titles.append(toRaw(metric));
    }
    return titles;
}

} // namespace

TrendCard::TrendCard(const KitEnvironment& kit, const Clock& clock, HistoryTrendViewModel& model, QWidget* parent)
    : CardView(nullptr, CardStyle{}, parent)
    , m_kit(kit)
    , m_model(model)
    , m_calendar(model.calendar())
    , m_fade(new KitAnimation(&kit.reduceMotion(), this))
{
    // This is only a starting value, since openPicker moves it to the end of the range before a
    // calendar opens. The plain current time stands in if the calendar yields no start of day.
    m_visibleMonth = model.calendar().startOfDay(clock.now()).value_or(clock.now());

    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    stack->addWidget(makeHeader());
    stack->addWidget(makePeriodControls());
    m_metricPicker = new SegmentedPicker(QStringLiteral("Metric"), metricTitles());
    stack->addWidget(m_metricPicker);
    m_chart = new TrendChartView(kit);
    m_empty = new TrendEmptyState(kit);
    stack->addWidget(m_chart, 1);
    stack->addWidget(m_empty);
    // Room the card is given beyond its content goes to the chart, or below the empty state.
    stack->addStretch(0);
    setContent(column);

    // The panels take the window menu and the jump button as anchors, so makeHeader and
    // makePeriodControls must have run by now.
    m_customRangePanel = new TrendRangePanel(kit, clock, model.calendar(), m_windowMenu);
    m_jumpPanel = new TrendRangePanel(kit, clock, model.calendar(), m_jump);

    connect(m_metricPicker, &SegmentedPicker::currentIndexChanged, this,
        [this](int index) { setMetric(EnumCases<TrendMetric>::values.at(static_cast<std::size_t>(index)).first); });
    connect(m_windowMenu, &TrendWindowMenuButton::presetChosen, this, &TrendCard::choosePreset);
    connect(m_windowMenu, &TrendWindowMenuButton::customRangeChosen, this, &TrendCard::openCustomRangePicker);
    connect(m_earlier, &QAbstractButton::clicked, this, &TrendCard::showEarlierPeriod);
    connect(m_later, &QAbstractButton::clicked, this, &TrendCard::showLaterPeriod);
    connect(m_jump, &QAbstractButton::clicked, this, &TrendCard::openJumpPicker);
    // Both panels report days to the same slot, which tells them apart by m_pickerMode. A
    // dismissal instead carries the mode of the panel that closed, so that the right flag is
    // cleared.
    for (auto [panel, mode] : {std::pair{m_jumpPanel, TrendRangePickerMode::jump},
             std::pair{m_customRangePanel, TrendRangePickerMode::customRange}}) {
        connect(panel, &TrendRangePanel::daySelected, this, &TrendCard::chooseDay);
        connect(panel, &TrendRangePanel::visibleMonthChanged, this, [this](Date month) { m_visibleMonth = month; });
        connect(panel, &KitPopup::dismissed, this, [this, mode] { pickerDismissed(mode); });
    }
    // Values below 1 go to the effect that fadeInChart installed. At 1 the effect is removed,
    // which also deletes it, so the chart is drawn directly again once the fade is over.
    connect(m_fade, &KitAnimation::valueChanged, this, [this](qreal opacity) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_chart->graphicsEffect());
        if (opacity >= 1) {
            m_chart->setGraphicsEffect(nullptr);
        } else if (effect) {
            effect->setOpacity(opacity);
        }
    });
    connect(&model, &ScreenModel::changed, this, &TrendCard::showModel);
    // The labels were built with empty text and the panels with default content, so the first pass
    // fills them. It needs every widget above to exist.
    showModel();
}

TrendCard::~TrendCard() = default;

QWidget* TrendCard::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, menuLabelInset, 0, 0);
    titles->setSpacing(headerTitleSpacing);
    titles->addWidget(
        new KitTextBlock(QStringLiteral("Trends"), TypeRamp::font(TextStyle::headline), Color::primaryLabel));
    m_tracked = new KitTextBlock(QString(), TypeRamp::font(TextStyle::caption), Color::secondaryLabel);
    titles->addWidget(m_tracked);
    row->addLayout(titles, 1);
    row->addSpacing(minimumSpacer);
    m_windowMenu = new TrendWindowMenuButton(m_kit);
    row->addWidget(m_windowMenu, 0, Qt::AlignTop);
    return header;
}

QWidget* TrendCard::makePeriodControls()
{
    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(controlSpacing);
    m_earlier = new CalendarPageButton(m_kit, QStringLiteral("chevron.left"), QStringLiteral("Earlier period"));
    m_jump = new TextButton(QString(), TextButtonStyle::plain);
    m_jump->setTextStyle(TextStyle::subheadline, FontWeight::semibold);
    m_jump->setToolTip(plainToolTip(jumpHelp()));
    m_later = new CalendarPageButton(m_kit, QStringLiteral("chevron.right"), QStringLiteral("Later period"));
    row->addWidget(m_earlier, 0, Qt::AlignVCenter);
    row->addWidget(m_jump, 0, Qt::AlignVCenter);
    row->addWidget(m_later, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return controls;
}

// Serves both callers and the picker's own signal. The new text and data are shown first, so the
// fade brings in the chart of the new metric.
void TrendCard::setMetric(TrendMetric metric)
{
    if (metric == m_metric) {
        return;
    }
    m_metric = metric;
    // m_metric is already set here, so if this emits currentIndexChanged, the nested call finds
    // the same metric and returns. The cast relies on the enum's values matching their positions
    // in EnumCases.
    m_metricPicker->setCurrentIndex(static_cast<int>(metric));
    showModel();
    fadeInChart();
}

std::optional<Date> TrendCard::selectedDate() const
{
    return m_chart->selectedDate();
}

void TrendCard::choosePreset(int days)
{
    // The model acts only on a new length; a preset leaves the pointed-at day alone.
    m_model.setWindowDays(days);
}

void TrendCard::openCustomRangePicker()
{
    openPicker(TrendRangePickerMode::customRange);
}

void TrendCard::openJumpPicker()
{
    openPicker(TrendRangePickerMode::jump);
}

void TrendCard::showEarlierPeriod()
{
    m_chart->setSelectedDate(std::nullopt);
    // The step is the full length of the range: a range of 7 days asks for a shift of -7, and a
    // custom range of 12 days for -12.
    m_model.shiftRange(-m_model.rangeDayCount());
}

void TrendCard::showLaterPeriod()
{
    m_chart->setSelectedDate(std::nullopt);
    m_model.shiftRange(m_model.rangeDayCount());
}

// In custom range mode the first day becomes the pending start and the popover stays open, and the
// second completes the range. For example, Mar 9 then Mar 15 calls setCustomRange with those two
// days, in the order picked. In jump mode one day is enough.
void TrendCard::chooseDay(Date day)
{
    if (m_pickerMode == TrendRangePickerMode::customRange) {
        if (!m_pendingRangeAnchor) {
            m_pendingRangeAnchor = day;
            showPanels();
            return;
        }
        // Copied before the model changes, because a moved range end makes showModel close the
        // popovers, and a dismissal drops the pending start.
        const Date start = *m_pendingRangeAnchor;
        m_chart->setSelectedDate(std::nullopt);
        m_model.setCustomRange(start, day);
        m_pendingRangeAnchor.reset();
        // Closed explicitly, since showModel closes the popovers only when the range's end moves,
        // and the new range may end on the same day as the old one.
        setPickerShown(TrendRangePickerMode::customRange, false);
        return;
    }
    m_chart->setSelectedDate(std::nullopt);
    // A jump returns to the rolling window, so custom mode is switched off before the window is
    // placed at the chosen day.
    m_model.setIsCustomRange(false);
    m_model.applyWindow(day);
    setPickerShown(TrendRangePickerMode::jump, false);
}

QString TrendCard::trackedDaysText() const
{
    return m_tracked->text();
}

QAbstractButton& TrendCard::earlierButton() const
{
    return *m_earlier;
}

QAbstractButton& TrendCard::laterButton() const
{
    return *m_later;
}

void TrendCard::finishTransitions()
{
    m_fade->jumpToEnd();
    m_chart->summaryValue().finishTransition();
}

void TrendCard::showEvent(QShowEvent* event)
{
    CardView::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Only shows made by the application itself ask for a refresh.
    if (!event->spontaneous()) {
        m_model.refresh();
    }
}

// Brings every part in line with the model and may run at any time, even with a popover open. Days
// are moved to a new calendar first, so that the later comparison of range ends compares days in
// the same calendar.
void TrendCard::showModel()
{
    const HistoryTrendViewModel& model = m_model;
    const bool newCalendar = m_calendar != model.calendar();
    if (newCalendar) {
        followCalendar(model.calendar());
    }
    m_tracked->setText(model.trackedDaysText());
    m_windowMenu->setWindow(model.isCustomRange(), model.windowDays());
    m_earlier->setEnabled(trendCanShowEarlier(model));
    m_later->setEnabled(trendCanShowLater(model));
    const QString range = model.rangeLabel();
    // The button's text doubles as the record of the last range shown, so the accessible
    // description is set again only when the label differs.
    if (m_jump->text() != range) {
        m_jump->setText(range);
        Accessibility::describe(*m_jump, {.name = jumpHelp(), .value = range, .hint = {}}, QAccessible::Button);
    }

    const bool hasData = model.hasAnyData();
    m_chart->setVisible(hasData);
    m_empty->setVisible(!hasData);
    TrendChartData shown = TrendChartData::of(model, m_metric);
    // Equal data skips the refresh, but a new calendar forces it, since the same data may need
    // other date labels.
    if (newCalendar || !(shown == m_chart->data())) {
        m_chart->refresh(std::move(shown), model.calendar(), LocaleFormat(model.calendar().locale()));
    }

    if (m_shownRangeEnd != model.rangeEnd()) {
        // On the first pass there is no earlier end to compare with, so nothing is closed. Later,
        // a change of length that keeps the same end leaves an open popover alone.
        const bool first = !m_shownRangeEnd;
        m_shownRangeEnd = model.rangeEnd();
        if (!first) {
            setPickerShown(TrendRangePickerMode::jump, false);
            setPickerShown(TrendRangePickerMode::customRange, false);
        }
    }
    // Comes last so that the panels get the new range and a pending start that the closing above
    // may have dropped.
    showPanels();
}

void TrendCard::followCalendar(const Calendar& calendar)
{
    // The old calendar is kept for the conversions below, which need both: a stored start of Mar 9
    // in the old zone becomes the start of Mar 9 in the new one. A day that can't be converted
    // keeps its old value.
    const Calendar previous = std::exchange(m_calendar, calendar);
    m_visibleMonth = startOfSameDay(m_visibleMonth, previous, calendar).value_or(m_visibleMonth);
    // The same days in the new zone are not a new range end or a new start: popovers stay.
    for (std::optional<Date>* day : {&m_pendingRangeAnchor, &m_shownRangeEnd}) {
        if (*day) {
            *day = startOfSameDay(**day, previous, calendar).value_or(**day);
        }
    }
    for (TrendRangePanel* panel : {m_jumpPanel, m_customRangePanel}) {
        panel->setCalendar(calendar);
        panel->setVisibleMonth(m_visibleMonth);
    }
}

// Both panels receive the same content, whichever is open, so calling this after any change of
// state is enough. Jump mode highlights the range on show; custom mode highlights nothing until a
// start is picked, then that single day as both ends.
void TrendCard::showPanels()
{
    const HistoryTrendViewModel& model = m_model;
    const bool custom = m_pickerMode == TrendRangePickerMode::customRange;
    const TrendRangePanelContent content{
        .mode = m_pickerMode,
        .hasRecordedSession = model.dataBounds().has_value(),
        .prompt = custom
            ? trendCustomRangePrompt(m_pendingRangeAnchor, model.calendar(), LocaleFormat(model.calendar().locale()))
            : QString(),
        .selectableRange = model.selectableRange(),
        .highlight = custom ? TrendCalendarHighlight{m_pendingRangeAnchor, m_pendingRangeAnchor}
                            : TrendCalendarHighlight{model.rangeStart(), model.rangeEnd()},
    };
    m_jumpPanel->setContent(content);
    m_customRangePanel->setContent(content);
}

// Each opening starts afresh, without a pending start and at the month in which the range ends.
// Content and month are set before the panel is shown, so it appears with the right size and page.
void TrendCard::openPicker(TrendRangePickerMode mode)
{
    m_pickerMode = mode;
    m_pendingRangeAnchor.reset();
    m_visibleMonth = m_model.rangeEnd();
    showPanels();
    TrendRangePanel& panel = mode == TrendRangePickerMode::jump ? *m_jumpPanel : *m_customRangePanel;
    panel.setVisibleMonth(m_visibleMonth);
    setPickerShown(mode, true);
}

// Closing a panel that isn't visible only clears its flag, so callers can close both without
// asking which is open.
void TrendCard::setPickerShown(TrendRangePickerMode mode, bool shown)
{
    const bool jump = mode == TrendRangePickerMode::jump;
    bool& flag = jump ? m_showJumpPicker : m_showCustomRangePicker;
    TrendRangePanel& panel = jump ? *m_jumpPanel : *m_customRangePanel;
    flag = shown;
    if (shown) {
        panel.showBelowAnchor();
    } else if (panel.isVisible()) {
        panel.hide();
    }
}

// Also covers closings the card didn't start, which would otherwise leave the flag set. The panels
// are refreshed because the prompt and highlight depend on the pending start.
void TrendCard::pickerDismissed(TrendRangePickerMode mode)
{
    (mode == TrendRangePickerMode::jump ? m_showJumpPicker : m_showCustomRangePicker) = false;
    // A half-made custom range goes with the popover.
    m_pendingRangeAnchor.reset();
    showPanels();
}

void TrendCard::fadeInChart()
{
    // Without motion, or with the chart hidden behind the empty state, the new data simply stands
    // at full opacity.
    if (m_kit.reduceMotion().isOn() || !m_chart->isVisible()) {
        return;
    }
    // The effect must be in place before the animation runs, because the value handler only
    // adjusts an existing one. A metric change during a fade reuses it and starts again from 0.
    if (!m_chart->graphicsEffect()) {
        m_chart->setGraphicsEffect(new QGraphicsOpacityEffect);
    }
    m_fade->jumpTo(0);
    m_fade->animateTo(1, metricFade, easeInOutCurve());
}

} // namespace stelvane
