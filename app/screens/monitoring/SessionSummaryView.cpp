/*
 * Builds the whole report once, in the constructor, and afterwards only inserts the two parts the
 * reveal brings in. The first show starts the reveal; its signals then lead to placeCelebrations
 * and placeHighlight, which add a row each, and to showLook, which copies the reveal's current
 * look onto the ring and whichever rows exist. The insertions go by fixed layout positions, so
 * they depend on the order in which makeReport fills the two layouts.
 */
#include "app/screens/monitoring/SessionSummaryView.h"

#include "app/foundation/LocaleFormat.h"
#include "app/screens/monitoring/RisingRow.h"
#include "app/screens/monitoring/SessionCards.h"
#include "app/screens/monitoring/SessionSummaryReveal.h"
#include "app/screens/monitoring/SessionSummaryTexts.h"
#include "app/ui_kit/CelebrationBanner.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/ScoreExplainer.h"
#include "app/ui_kit/ScoreRing.h"
#include "shared/TypeRamp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace stelvane {

namespace {

constexpr int reportPadding = 24;
constexpr int reportSpacing = 20;
constexpr int headerSpacing = 22;
constexpr int verdictSpacing = 6;
constexpr int buttonBarPadding = 16;
constexpr qreal dividerOpacity = 1;
// Where the highlight line goes in the verdict column: after the nudge sentence.
constexpr int highlightPosition = 3;

// The block is made without a parent; the layout it is added to gives it one.
KitTextBlock* textLine(const QString& text, TextStyle style, FontWeight weight, DynamicColor color)
{
    return new KitTextBlock(text, TypeRamp::font(style, weight), color);
}

} // namespace

// The verdict and subtitle are computed from m_stats, not from the moved-from argument, so m_stats
// must stay declared before them in the class.
SessionSummaryView::SessionSummaryView(const KitEnvironment& kit, Scheduler& scheduler, SessionSummaryStats stats,
    const Calendar& calendar, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_clock(scheduler)
    , m_calendar(calendar)
    , m_stats(std::move(stats))
    , m_actions(std::move(actions))
    , m_verdict(sessionVerdict(m_stats.score()))
    , m_subtitle(sessionSummarySubtitle(m_stats.session()))
{
    // The comparison reads the view's own stats through a pointer. That holds because a QObject
    // can be neither copied nor moved, so m_stats keeps its address as long as the view lives.
    SessionSummaryReveal::Steps steps{
        .loadCelebrations = m_actions.loadCelebrations,
        .compare = [stats = &m_stats] { return stats->highlight(stats->loadComparisons()); },
    };
    m_reveal = new SessionSummaryReveal(scheduler, kit.reduceMotion(), std::move(steps), this);
    // Connected before anything can start the reveal, which waits for the first show, so no signal
    // is missed.
    connect(m_reveal, &SessionSummaryReveal::celebrationsLoaded, this, &SessionSummaryView::placeCelebrations);
    connect(m_reveal, &SessionSummaryReveal::highlightFound, this, &SessionSummaryView::placeHighlight);
    connect(m_reveal, &SessionSummaryReveal::lookChanged, this, &SessionSummaryView::showLook);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("summaryScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width constant, so the report does not
    // reflow sideways when an inserted row makes it taller.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    scroll->setWidget(makeReport());

    m_viewInHistory = new QPushButton(QStringLiteral("View in History"));
    m_viewInHistory->setObjectName(QStringLiteral("viewInHistory"));
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("done"));
    // Qt acts on a default button only inside a QDialog; in this plain widget the key itself is
    // handled by keyPressEvent.
    m_done->setDefault(true);
    connect(m_viewInHistory, &QPushButton::clicked, this, [this] {
        // Actions may be left empty, and calling an empty std::function throws.
        if (m_actions.viewInHistory) {
            m_actions.viewInHistory();
        }
    });
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_actions.done) {
            m_actions.done();
        }
    });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(buttonBarPadding, buttonBarPadding, buttonBarPadding, buttonBarPadding);
    buttons->addWidget(m_viewInHistory, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(m_done, 0, Qt::AlignVCenter);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The scroll area has the only stretch, so extra height goes to the report and the button bar
    // keeps its own.
    stack->addWidget(scroll, 1);
    stack->addWidget(new KitDivider(dividerOpacity));
    stack->addLayout(buttons);
    // Here minimumSize is the class's constant, which hides QWidget's getter of the same name.
    setMinimumSize(minimumSize);
}

SessionSummaryView::~SessionSummaryView() = default;

QWidget* SessionSummaryView::makeReport()
{
    const KitEnvironment& kit = m_kit;
    const PostureSession& session = m_stats.session();
    const LocaleFormat locale(m_calendar.locale());

    m_ring = new ScoreRing(kit, m_stats.score(), QStringLiteral("Score"), ringDiameter, ringLineWidth);

    // Filled in the order verdict 0, subtitle 1, nudge 2, time range 3, explainer 4. Inserting the
    // highlight at 3 therefore pushes the time range down to 4; a line added or removed above it
    // means changing highlightPosition too.
    m_verdictColumn = new QVBoxLayout;
    m_verdictColumn->setContentsMargins(0, 0, 0, 0);
    m_verdictColumn->setSpacing(verdictSpacing);
    m_verdictColumn->addWidget(textLine(m_verdict, TextStyle::title2, FontWeight::semibold, Color::primaryLabel));
    m_verdictColumn->addWidget(textLine(m_subtitle, TextStyle::callout, FontWeight::regular, Color::secondaryLabel));
    m_verdictColumn->addWidget(
        textLine(session.nudgeSentence(), TextStyle::footnote, FontWeight::regular, Color::secondaryLabel));
    m_verdictColumn->addWidget(textLine(session.timeRangeText(locale, m_calendar.timeZone()), TextStyle::caption,
        FontWeight::regular, Color::tertiaryLabel));
    // The alignment keeps the button at its own width instead of stretching it across the column.
    m_verdictColumn->addWidget(new ScoreExplainerButton(kit), 0, Qt::AlignLeft);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(headerSpacing);
    header->addWidget(m_ring, 0, Qt::AlignVCenter);
    header->addLayout(m_verdictColumn, 1);

    auto* report = new QWidget;
    report->setObjectName(QStringLiteral("summaryReport"));
    m_report = new QVBoxLayout(report);
    // The scroll bar stands in the trailing padding, as an overlay indicator would, so the
    // report keeps its full width beside it.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A bar 14 wide leaves a margin of 10, and together they make the usual 24. A bar wider than
    // the padding gives 0, not a negative margin.
    m_report->setContentsMargins(reportPadding, reportPadding, std::max(reportPadding - scrollBar, 0), reportPadding);
    m_report->setSpacing(reportSpacing);
    // The header has to stay at index 0, since placeCelebrations inserts its row at index 1.
    m_report->addLayout(header);
    m_report->addWidget(new SessionStatsGrid(kit, m_stats, locale, minimumTileWidth, StatDensity::regular));
    m_report->addWidget(new SessionStreaksCard(m_stats, locale));
    m_report->addWidget(new SessionTimelineCard(m_stats, locale, chartHeight));
    // The report grows to fill a taller viewport; the stretch takes the spare height so the cards
    // are not pulled apart.
    m_report->addStretch(1);
    return report;
}

qreal SessionSummaryView::ringBrightness() const
{
    return m_ring->brightness();
}

// Reads 0 while the line does not exist, the same as a line not yet faded in; highlightLine()
// tells the two apart.
qreal SessionSummaryView::highlightOpacity() const
{
    return m_highlightLine ? m_highlightLine->opacity() : 0.0;
}

qreal SessionSummaryView::celebrationsOpacity() const
{
    return m_celebrations ? m_celebrations->opacity() : 0.0;
}

qreal SessionSummaryView::celebrationsOffset() const
{
    return m_celebrations ? m_celebrations->offset() : 0.0;
}

// Runs at every show, also after hiding, and relies on start() ignoring later calls.
void SessionSummaryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_reveal->start();
}

// Keys arrive here only after the focused child has let them pass. What the default button does
// not use goes to the base class, which lets it travel on to the parent.
void SessionSummaryView::keyPressEvent(QKeyEvent* event)
{
    if (!clickDefaultButton(*event, *m_done)) {
        QWidget::keyPressEvent(event);
    }
}

// A second signal must not add a second banner, and an empty list adds no row at all, so the
// report gets no extra spacing.
void SessionSummaryView::placeCelebrations()
{
    if (m_celebrations || m_reveal->celebrations().isEmpty()) {
        return;
    }
    auto* banner = new CelebrationBanner(m_kit);
    banner->setCelebrations(m_reveal->celebrations(), m_clock.now(), m_calendar);
    m_celebrations = new RisingRow(banner);
    m_celebrations->setObjectName(QStringLiteral("celebrations"));
    // Under the header row.
    m_report->insertWidget(1, m_celebrations);
    // Gives the new row its place in the reveal at once; otherwise it would keep the look it was
    // built with until the next lookChanged.
    showLook();
}

void SessionSummaryView::placeHighlight()
{
    if (m_highlightLine || !m_reveal->highlight()) {
        return;
    }
    const SessionHighlightLine line = sessionHighlightLine(*m_reveal->highlight());
    m_highlightLine = textLine(line.text, TextStyle::footnote, FontWeight::medium, Color::secondaryLabel);
    m_highlightLine->setObjectName(QStringLiteral("highlight"));
    // The screen reader gets the duration in words, "12 minutes", where the visible text has
    // "12m".
    Accessibility::describe(*m_highlightLine, {.name = line.spoken, .value = {}, .hint = {}}, QAccessible::StaticText);
    m_verdictColumn->insertWidget(highlightPosition, m_highlightLine);
    showLook();
}

// Takes the complete look each time instead of a change to it, so calling it again or in a
// different signal order does no harm. The ring exists from construction on; the two rows may not
// be there yet.
void SessionSummaryView::showLook()
{
    const SessionSummaryRevealLook look = m_reveal->look();
    m_ring->setBrightness(look.ringBrightness);
    if (m_highlightLine) {
        m_highlightLine->setOpacity(look.highlightOpacity);
    }
    if (m_celebrations) {
        m_celebrations->setOpacity(look.celebrationsOpacity);
        m_celebrations->setOffset(look.celebrationsOffset);
    }
}

} // namespace stelvane
