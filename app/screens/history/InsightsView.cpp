/*
 * Builds the weekly report's widgets once, then refills them from the model. Control runs in a
 * loop: a pager click goes to the model, the model emits changed, and refresh copies its state
 * into the tiles, bars and texts. Being shown enters the same loop through the model's own
 * refresh. The report and the empty-week card share one column, and refresh shows exactly one of
 * the two. The model is held through a QPointer, so the view goes quiet once it is destroyed,
 * while the kit is a plain reference and must outlive the view.
 */
#include "app/screens/history/InsightsView.h"

#include "app/screen_models/InsightsViewModel.h"
#include "app/screens/history/DayScoreBars.h"
#include "app/screens/history/InsightsScreenContent.h"
#include "app/screens/history/ScreenParts.h"
#include "app/screens/history/SymbolMark.h"
#include "app/ui_kit/Accessibility.h"
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/StatCard.h"
#include "shared/TypeRamp.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QToolButton>

namespace stelvane {

namespace {

constexpr int screenPadding = 20;
constexpr int sectionSpacing = 20;
constexpr int cardSpacing = 12;
constexpr int emptySpacing = 6;
constexpr int insightSpacing = 8;
constexpr int weekLabelMinimumWidth = 200;
constexpr qreal pagerSymbolSize = 16;

// The button is returned without a parent and gets one when the pager's row adopts it. The help
// text doubles as the accessible name because the button shows an icon and no text. The icon
// itself comes later, from updateSymbols.
QToolButton* pagerButton(const QString& name, const QString& help)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIconSize(QSize(static_cast<int>(pagerSymbolSize), static_cast<int>(pagerSymbolSize)));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

// The make functions fill the widget pointers that updateSymbols and refresh use without a null
// check, so both calls must come after the column is built.
InsightsView::InsightsView(
    const KitEnvironment& kit, InsightsViewModel& model, AdaptiveGridColumn columns, QWidget* parent)
    : QScrollArea(parent)
    , m_kit(kit)
    , m_model(&model)
{
    setObjectName(QStringLiteral("insightsScroll"));
    m_emptyWeek = makeEmptyWeek();
    auto* content = new DayCardColumn(sectionSpacing, {makePager(), makeReport(columns), m_emptyWeek});
    content->setObjectName(QStringLiteral("insightsContent"));
    // The cast is unchecked: it relies on DayCardColumn having a QVBoxLayout as its layout.
    auto* sections = static_cast<QVBoxLayout*>(content->layout());
    sections->setContentsMargins(screenPadding, screenPadding, screenPadding, screenPadding);
    // Takes up the spare height in a tall window, so the sections stay together at the top.
    sections->addStretch(1);
    ScreenParts::makeScrolling(*this, content);

    updateSymbols();
    connect(&model, &InsightsViewModel::changed, this, &InsightsView::refresh);
    // The signal reports later changes only, so the first fill is made by hand.
    refresh();
}

QString InsightsView::title()
{
    return QStringLiteral("Insights");
}

QWidget* InsightsView::makePager()
{
    m_previous = pagerButton(QStringLiteral("previousWeek"), QStringLiteral("Previous week"));
    m_next = pagerButton(QStringLiteral("nextWeek"), QStringLiteral("Next week"));
    connect(m_previous, &QToolButton::clicked, this, &InsightsView::showPreviousWeek);
    connect(m_next, &QToolButton::clicked, this, &InsightsView::showNextWeek);
    m_weekLabel = new KitTextBlock(
        {}, TypeRamp::font(TextStyle::title3, FontWeight::semibold), Color::primaryLabel, Qt::AlignHCenter);
    // Holds the next button still while the reader pages through ranges narrower than 200. A wider
    // range raises the label's size hint, which the Minimum policy treats as a lower bound, so the
    // button then moves right.
    m_weekLabel->setMinimumWidth(weekLabelMinimumWidth);
    m_weekLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

    auto* pager = new QWidget;
    QBoxLayout* row = ScreenParts::stack(pager, 0, true);
    row->addWidget(m_previous, 0, Qt::AlignVCenter);
    row->addWidget(m_weekLabel, 0, Qt::AlignVCenter);
    row->addWidget(m_next, 0, Qt::AlignVCenter);
    // Absorbs the remaining width, which keeps the two buttons and the label together on the left.
    row->addStretch(1);
    return pager;
}

QWidget* InsightsView::makeReport(AdaptiveGridColumn columns)
{
    auto* stats = new QWidget;
    stats->setObjectName(QStringLiteral("insightsTiles"));
    m_statGrid = new AdaptiveGridLayout(columns, stats);
    m_statGrid->setCentred(true);
    // The loop variable is a reference to the pointer, so each new tile is stored in m_stats.
    // Tiles start blank, and refresh later matches them to insightsStatTiles by position.
    for (StatCard*& tile : m_stats) {
        tile = new StatCard(m_kit, {});
        m_statGrid->addWidget(tile);
    }

    m_bars = new DayScoreBars;
    auto* daily = new QWidget;
    QBoxLayout* dailyColumn = ScreenParts::stack(daily, cardSpacing);
    dailyColumn->addWidget(
        ScreenParts::text(QStringLiteral("Daily score"), TypeRamp::font(TextStyle::headline), Color::primaryLabel));
    dailyColumn->addWidget(m_bars);
    auto* dailyCard = new CardView(daily);
    dailyCard->setObjectName(QStringLiteral("dailyScoreCard"));

    auto* movementTiles = new QWidget;
    auto* movementGrid = new AdaptiveGridLayout(columns, movementTiles);
    movementGrid->setCentred(true);
    for (StatCard*& tile : m_movement) {
        tile = new StatCard(m_kit, {});
        movementGrid->addWidget(tile);
    }
    m_breaksText = ScreenParts::text({}, TypeRamp::font(TextStyle::callout), Color::secondaryLabel);
    auto* movement = new QWidget;
    QBoxLayout* movementColumn = ScreenParts::stack(movement, cardSpacing);
    movementColumn->addWidget(
        ScreenParts::text(QStringLiteral("Movement"), TypeRamp::font(TextStyle::headline), Color::primaryLabel));
    movementColumn->addWidget(movementTiles);
    movementColumn->addWidget(m_breaksText);
    auto* movementCard = new CardView(movement);
    movementCard->setObjectName(QStringLiteral("movementCard"));

    const QFont calloutFont = TypeRamp::font(TextStyle::callout);
    // The mark is one callout line high and top-aligned in its row, so it sits beside the first
    // line when the comparison runs over several. Its width is the design size cut to a whole
    // number plus 2: a size of 12 would give 14.
    auto* sparkles = new SymbolMark(m_kit,
        QSize(static_cast<int>(TypeRamp::designSize(TextStyle::callout)) + 2,
            static_cast<int>(QFontMetricsF(calloutFont).height())),
        TypeRamp::designSize(TextStyle::callout), Color::primaryLabel);
    sparkles->setSymbol(QStringLiteral("sparkles"));
    m_insightText = ScreenParts::text({}, calloutFont, Color::primaryLabel);
    auto* insight = new QWidget;
    QBoxLayout* insightRow = ScreenParts::stack(insight, insightSpacing, true);
    insightRow->addWidget(sparkles, 0, Qt::AlignTop);
    insightRow->addWidget(m_insightText, 1);
    m_insightCard = new CardView(insight);
    m_insightCard->setObjectName(QStringLiteral("insightCard"));

    // One parent for the four parts lets refresh hide the whole report with a single call.
    m_report = new DayCardColumn(sectionSpacing, {stats, dailyCard, movementCard, m_insightCard});
    m_report->setObjectName(QStringLiteral("weekReport"));
    return m_report;
}

// Both texts are fixed, so only the card is kept, for refresh to show or hide.
CardView* InsightsView::makeEmptyWeek()
{
    auto* empty = new QWidget;
    QBoxLayout* column = ScreenParts::stack(empty, emptySpacing);
    column->addWidget(ScreenParts::text(
        QStringLiteral("No sessions this week"), TypeRamp::font(TextStyle::headline), Color::primaryLabel));
    column->addWidget(ScreenParts::text(QStringLiteral("Start a monitoring session to build your weekly report."),
        TypeRamp::font(TextStyle::callout), Color::secondaryLabel));
    auto* card = new CardView(empty);
    card->setObjectName(QStringLiteral("emptyWeekCard"));
    return card;
}

// Safe to call repeatedly, since it replaces content and creates no widgets. It does nothing once
// the model is gone, which leaves the last content in place.
void InsightsView::refresh()
{
    if (!m_model) {
        return;
    }
    const InsightsViewModel& model = *m_model;
    // At 0 weeks back the button is off, and from 1 on it is enabled. The previous button has no
    // such test.
    m_next->setEnabled(model.weeksBack() >= 1);
    m_weekLabel->setText(model.weekRangeLabel());

    // Visibility alone depends on monitored time. The tiles and bars below are filled for an empty
    // week too, so they hold no figures from the week shown before.
    const bool monitored = model.summary().totalMonitoredTime > 0.0;
    m_report->setVisible(monitored);
    m_emptyWeek->setVisible(!monitored);

    const std::array<StatCardContent, 4> stats = insightsStatTiles(model);
    for (std::size_t i = 0; i < m_stats.size(); ++i) {
        m_stats[i]->setContent(stats[i]);
    }
    m_bars->setBars(model.dayBars());
    const std::array<LabelledTile, 2> movement = insightsMovementTiles(model);
    for (std::size_t i = 0; i < m_movement.size(); ++i) {
        StatCard& tile = *m_movement[i];
        tile.setContent(movement[i].content);
        // The tile reads as its own sentence rather than its title and value.
        Accessibility::describe(tile, {.name = movement[i].accessibleLabel}, QAccessible::StaticText);
    }
    m_breaksText->setText(model.breaksText());
    // Without a comparison the text is cleared and its card hidden. Showing the card inside a
    // hidden report has no visible effect, because a Qt child stays hidden with its parent.
    const std::optional<QString> comparison = model.weekComparisonText();
    m_insightText->setText(comparison.value_or(QString()));
    m_insightCard->setVisible(comparison.has_value());
}

// Changes nothing in the view directly: the new week appears when the model emits changed and
// refresh runs.
void InsightsView::showPreviousWeek()
{
    if (m_model) {
        m_model->showPreviousWeek();
    }
}

void InsightsView::showNextWeek()
{
    if (m_model) {
        m_model->showNextWeek();
    }
}

// Asks the model rather than calling the view's refresh, so the figures themselves are brought up
// to date and arrive through changed.
void InsightsView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (m_model) {
        m_model->refresh();
    }
}

// The pager icons are pixmaps with the ink already painted in, so a switch between light and dark
// needs new ones.
void InsightsView::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateSymbols();
    }
}

void InsightsView::updateSymbols()
{
    const QColor ink = Color::primaryLabel.resolved(palette());
    const auto icon = [this, &ink](const QString& name) {
        QIcon result;
        // Supplies pixmaps for ratios 1 and 2, from which QIcon chooses to suit the screen's
        // density.
        for (const qreal ratio : {1.0, 2.0}) {
            result.addPixmap(m_kit.symbols().pixmap(name, pagerSymbolSize, ink, ratio));
        }
        return result;
    };
    m_previous->setIcon(icon(QStringLiteral("chevron.left")));
    m_next->setIcon(icon(QStringLiteral("chevron.right")));
}

} // namespace stelvane
