/*
 * Lays out the range popover and sizes it to the parts on show. The card hands over a whole
 * content value, apply turns it into texts and visibility, and fitToContent then fixes the
 * window's size. Picks and page turns in the month calendar travel the other way, as signals to
 * the card.
 */
#include "app/screens/history/TrendRangePanel.h"

#include "app/screens/history/TrendCalendarMonth.h"
#include "app/ui_kit/DayChartParts.h"
#include "shared/TypeRamp.h"

#include <QVBoxLayout>

namespace stelvane {

namespace {

constexpr qreal gridSpacing = 4;

} // namespace

TrendRangePanel::TrendRangePanel(
    const KitEnvironment& kit, const Clock& clock, const Calendar& calendar, QWidget* anchor)
    : KitPopup(anchor)
    , m_title(new KitTextBlock(
          QString(), TypeRamp::font(TextStyle::subheadline, FontWeight::semibold), Color::primaryLabel))
    , m_note(new KitTextBlock(trendNothingRecordedText(), TypeRamp::font(TextStyle::callout), Color::secondaryLabel))
    , m_prompt(new KitTextBlock(QString(), TypeRamp::font(TextStyle::caption), Color::secondaryLabel))
    , m_calendar(new TrendCalendarMonth(kit, clock, calendar, gridSpacing))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);
    stack->addWidget(m_title);
    stack->addWidget(m_note);
    stack->addWidget(m_prompt);
    stack->addWidget(m_calendar);
    stack->addStretch(1);
    m_note->setFixedWidth(noteWidth);

    connect(m_calendar, &TrendCalendarMonth::daySelected, this, &TrendRangePanel::daySelected);
    // Months can span different numbers of week rows, so the panel is resized before the card
    // hears of the new month.
    connect(m_calendar, &TrendCalendarMonth::visibleMonthChanged, this, [this](Date month) {
        fitToContent();
        Q_EMIT visibleMonthChanged(month);
    });
    // Needed here because setContent returns early for content equal to the default, which would
    // leave the parts unset.
    apply();
}

void TrendRangePanel::setContent(const TrendRangePanelContent& content)
{
    if (content == m_content) {
        return;
    }
    m_content = content;
    apply();
}

void TrendRangePanel::apply()
{
    const TrendRangePanelContent& content = m_content;
    m_title->setText(trendRangePickerTitle(content.mode));
    m_prompt->setText(content.prompt);
    // The note and the calendar exclude each other, and the prompt joins the calendar in custom
    // range mode only.
    m_note->setVisible(!content.hasRecordedSession);
    m_prompt->setVisible(content.hasRecordedSession && content.mode == TrendRangePickerMode::customRange);
    m_calendar->setVisible(content.hasRecordedSession);
    m_calendar->setSelectableRange(content.selectableRange);
    m_calendar->setHighlight(content.highlight);
    fitToContent();
}

void TrendRangePanel::setVisibleMonth(Date month)
{
    m_calendar->setVisibleMonth(month);
}

void TrendRangePanel::setCalendar(const Calendar& calendar)
{
    m_calendar->setCalendar(calendar);
    fitToContent();
}

QString TrendRangePanel::title() const
{
    return m_title->text();
}

QStringList TrendRangePanel::shownTexts() const
{
    QStringList texts;
    for (const KitTextBlock* text : {m_note, m_prompt}) {
        // isHidden tells whether a part was hidden explicitly. isVisible would be false for every
        // part while the popover itself is closed, and the size is worked out before it opens.
        if (!text->isHidden()) {
            texts.append(text->text());
        }
    }
    return texts;
}

bool TrendRangePanel::showsCalendar() const
{
    return !m_calendar->isHidden();
}

void TrendRangePanel::fitToContent()
{
    // A popup is a top-level window, which asks no heightForWidth of its own: the parts are
    // measured at the column's width here.
    const int column = showsCalendar() ? TrendCalendarMonth::width : noteWidth;
    int height = m_title->heightForWidth(column);
    for (const KitTextBlock* text : {m_note, m_prompt}) {
        if (!text->isHidden()) {
            height += spacing + text->heightForWidth(column);
        }
    }
    if (showsCalendar()) {
        height += spacing + m_calendar->sizeHint().height();
    }
    // With only the note on show, a title 20 high and a note 40 high give 20 + 12 + 40 = 72, and
    // the padding makes the window 272 by 104.
    setFixedSize(column + 2 * padding, height + 2 * padding);
}

} // namespace stelvane
