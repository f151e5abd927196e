/*
 * Shows the history model's chosen day and fades in and out with the choice. The constructor
 * builds the widgets once, and refresh then fills them from the model. The panel does not listen
 * to the model itself, so its owner has to call refresh after a change. m_shownDay and
 * m_shownSessions remember what is on display; they decide whether the fade starts over and
 * whether the session rows are rebuilt.
 */
#include "app/screens/history/HistoryDayPanel.h"

#include "app/screen_models/HistoryViewModel.h"
#include "app/screens/history/HistorySessionRow.h"
#include "app/screens/history/ScreenParts.h"
#include "app/storage/HistoryStore.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/DaySeriesCard.h"
#include "app/ui_kit/DayTimelineChart.h"
#include "app/ui_kit/KitAnimation.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PanelFade.h"
#include "app/ui_kit/ScoreRing.h"
#include "shared/TypeRamp.h"

#include <QBoxLayout>

#include <algorithm>

namespace stelvane {

namespace {

using namespace std::chrono_literals;

constexpr int panelSpacing = 12;
constexpr int summarySpacing = 18;
constexpr int textSpacing = 3;
constexpr int textMaximumWidth = 520;
constexpr auto fadeDuration = 150ms;
const DayTimelineSizes timelineSizes{.bandHeight = 24, .laneSpacing = 4, .axisLabelHeight = 14};

// Shared by the visible card and its spoken name, so both give the same words.
QString addedLoadLine(const HistoryViewModel& model, const DailyPostureSummary& summary)
{
    return QStringLiteral("Est. added neck load ") + model.dayAddedLoadText(summary);
}

} // namespace

QString historyDaySummaryAccessibleName(const HistoryViewModel& model, const DailyPostureSummary& summary)
{
    const AccessibleText ring = scoreRingAccessibleText(summary.score(), QString(), compactScoreRingLabel(QString()));
    return QStringList{ring.name, ring.value, model.dayTitle(summary.day), HistoryViewModel::daySummaryText(summary),
        addedLoadLine(model, summary)}
        .join(QStringLiteral(", "));
}

// The order matters: refresh uses the card's texts, the charts and m_fade, so it comes last. The
// charts and the rows column start without a parent and get this panel as theirs when they are
// added to its layout.
HistoryDayPanel::HistoryDayPanel(const KitEnvironment& kit, const HistoryViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_model(model)
    , m_timeline(new DayTimelineChart(kit, timelineSizes))
    , m_series(new DaySeriesCard)
    , m_rowsColumn(new QWidget)
{
    setObjectName(QStringLiteral("historyDayPanel"));
    ScreenParts::stack(m_rowsColumn, panelSpacing);
    QBoxLayout* column = ScreenParts::stack(this, panelSpacing);
    column->addWidget(makeSummaryCard());
    column->addWidget(m_timeline);
    column->addWidget(m_series);
    column->addWidget(m_rowsColumn);
    connect(m_timeline, &DayTimelineChart::sessionActivated, this, &HistoryDayPanel::sessionActivated);

    // Hidden explicitly, so that showing the parent does not bring up an empty panel before a day
    // is chosen.
    setVisible(false);
    m_fade = new PanelFade(*this, kit.reduceMotion(), {.duration = fadeDuration, .easing = easeOutCurve()});
    refresh();
}

// Also sets m_summaryContent, m_ring and the three text members, which stay null until this has
// run. The texts start empty and refresh fills them.
QWidget* HistoryDayPanel::makeSummaryCard()
{
    m_summaryContent = new QWidget;
    m_ring = ScoreRing::compact(m_kit, std::nullopt, QString());
    m_title = ScreenParts::text({}, TypeRamp::font(TextStyle::headline), Color::primaryLabel);
    m_summary = ScreenParts::text({}, TypeRamp::font(TextStyle::subheadline), Color::secondaryLabel);
    m_load = ScreenParts::text({}, TypeRamp::font(TextStyle::footnote), Color::secondaryLabel);

    auto* texts = new QWidget;
    texts->setMaximumWidth(textMaximumWidth);
    QBoxLayout* textColumn = ScreenParts::stack(texts, textSpacing);
    textColumn->addWidget(m_title);
    textColumn->addWidget(m_summary);
    textColumn->addWidget(m_load);

    // Keeps the layout from stretching the ring; spare width goes to the texts, up to their
    // maximum.
    m_ring->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QBoxLayout* row = ScreenParts::stack(m_summaryContent, summarySpacing, true);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    row->addStretch(0);
    // The card reads as one element; its parts are not read on their own.
    Accessibility::describe(*m_summaryContent, {}, QAccessible::StaticText);
    return new CardView(m_summaryContent);
}

QWidget& HistoryDayPanel::summaryCard() const
{
    // This is the content inside the CardView, because the accessible name is set on it and not on
    // the card around it.
    return *m_summaryContent;
}

bool HistoryDayPanel::isShown() const
{
    // Asks the fade and not isVisible(), since the widget is still visible while it fades out.
    return m_fade->isShown();
}

// Content is replaced first and the fade is started last, so what fades in is already the new day.
void HistoryDayPanel::refresh()
{
    const std::optional<DailyPostureSummary> summary = m_model.selectedDaySummary();
    if (!summary) {
        // The last day's content stays while the panel fades out.
        m_fade->setShown(false, true);
        return;
    }
    const Calendar& calendar = m_model.historyStore().calendar();
    m_ring->setScore(summary->score());
    m_title->setText(m_model.dayTitle(summary->day));
    m_summary->setText(HistoryViewModel::daySummaryText(*summary));
    m_load->setText(addedLoadLine(m_model, *summary));
    Accessibility::describe(
        *m_summaryContent, {.name = historyDaySummaryAccessibleName(m_model, *summary)}, QAccessible::StaticText);

    const std::optional<DayTimeline>& timeline = m_model.selectedDayTimeline();
    if (timeline) {
        m_timeline->refresh(*timeline, calendar, LocaleFormat(calendar.locale()));
    }
    // A chart without data for the day is hidden and takes no room in the column; it keeps its old
    // content until a later day has data.
    m_timeline->setVisible(timeline.has_value());
    const std::optional<DaySeries>& series = m_model.selectedDaySeries();
    if (series) {
        m_series->refresh(*series, calendar, LocaleFormat(calendar.locale()));
    }
    m_series->setVisible(series.has_value());

    // Filtering keeps the order of the model's sessions, so the rows come out in that same order.
    QList<PostureSession> sessions;
    for (const PostureSession& session : m_model.sessions()) {
        if (HistoryViewModel::sessionStartsOnDay(session, summary->day, calendar)) {
            sessions.append(session);
        }
    }
    showSessions(sessions);
    // A change of the same day (a session saved meanwhile) shows at once.
    const bool anotherDay = m_fade->isShown() && m_shownDay != summary->day;
    // Set only after anotherDay has compared it with the new day; set earlier, the two would
    // always be equal. Monday to Tuesday while shown fades in again, Monday to Monday does not,
    // and a day chosen after the choice was cleared takes the ordinary fade in.
    m_shownDay = summary->day;
    if (anotherDay) {
        m_fade->fadeInAgain();
    } else {
        m_fade->setShown(true, true);
    }
}

// Rows are rebuilt as a whole or not at all. An unchanged list returns early, so a refresh for
// some other reason leaves the row widgets and their state alone; one changed session replaces
// them all.
void HistoryDayPanel::showSessions(const QList<PostureSession>& sessions)
{
    if (std::ranges::equal(sessions, m_shownSessions,
            [](const PostureSession& a, const PostureSession& b) { return sameValue(a, b); })) {
        return;
    }
    m_shownSessions = sessions;
    for (HistorySessionRow* row : m_rows) {
        // Deleting a widget also takes it out of its parent and layout. The pointers in m_rows
        // dangle until the clear() below, so nothing may read rows() in between.
        delete row;
    }
    m_rows.clear();
    for (const PostureSession& session : sessions) {
        // m_rowsColumn owns the row as its parent; m_rows only refers to it.
        auto* row = new HistorySessionRow(m_kit, m_model, session, m_rowsColumn);
        connect(row, &HistorySessionRow::sessionActivated, this, &HistoryDayPanel::sessionActivated);
        m_rowsColumn->layout()->addWidget(row);
        m_rows.push_back(row);
    }
}

} // namespace stelvane
