/*
 * Turns one stored session into texts, chart data and the widgets that show them. Free functions
 * work out the strings and series from the session's statistics and a locale, and the widget
 * constructors call them once. None of the widgets here takes another session later, so showing
 * changed data means building new ones. The detail view at the end stacks the sections and gives
 * each the same statistics, with the locale read from one calendar so that their number and time
 * formats agree.
 */
#include "app/screens/monitoring/SessionCards.h"

#include "app/model/DurationFormat.h"
#include "app/ui_kit/AdaptiveGrid.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/KitGeometry.h"
#include "app/ui_kit/ScoreExplainer.h"
#include "app/ui_kit/ScoreRing.h"
#include "shared/PostureFormat.h"
#include "shared/TypeRamp.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace stelvane {

namespace {

constexpr int gridSpacing = 12;
constexpr int headlineSpacing = 16;
constexpr int headlineTextSpacing = 4;
constexpr qreal ringLineWidth = 8;
constexpr int streaksSpacing = 12;
constexpr int timelineSpacing = 16;
constexpr qreal dividerOpacity = 0.4;
constexpr int detailSpacing = 18;

// One line of the streaks card: the title leading in the secondary style, the value trailing
// in semibold, on one baseline at least 12 apart. The title gives way (elided) to the value.
class StreakRowView : public QWidget {
public:
    // The height is fixed because the row is a single line, while the width may shrink and
    // paintEvent elides to suit. The texts are painted rather than held by child labels, so the
    // title and value are given to assistive technology here. They are read from m_row, since
    // `row` has already been moved from.
    StreakRowView(SessionStreakRow row, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_row(std::move(row))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        Accessibility::describe(
            *this, {.name = m_row.title, .value = m_row.value, .hint = {}}, QAccessible::StaticText);
    }

    QSize sizeHint() const override
    {
        // The width at which neither text is cut: a title of 120.3, the gap of 12 and a value of
        // 40.5 ask for 172.8, then made whole pixels.
        const qreal width = QFontMetricsF(titleFont()).horizontalAdvance(m_row.title) + minimumGap
            + QFontMetricsF(valueFont()).horizontalAdvance(m_row.value);
        return QSize(coveringPixels(width), lineHeight());
    }
    // A minimum width of 0 lets a layout squeeze the row below its texts instead of forcing the
    // card wider.
    QSize minimumSizeHint() const override { return QSize(0, lineHeight()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetricsF titleMetrics(titleFont());
        const QFontMetricsF valueMetrics(valueFont());
        // The larger ascent serves both fonts, so with ascents of 11 and 12 both texts sit on a
        // baseline at 12 and neither is cut at the top.
        const qreal baseline = std::max(titleMetrics.ascent(), valueMetrics.ascent());
        // Bounded by the row, so the value's left edge never falls below 0, even when the value
        // alone is wider than the row.
        const qreal valueWidth = std::min<qreal>(valueMetrics.horizontalAdvance(m_row.value), width());
        painter.setFont(valueFont());
        painter.setPen(Color::primaryLabel.resolved(palette()));
        // The extra 1 gives a value that fits exactly some slack, so a rounding difference does
        // not elide it.
        painter.drawText(QPointF(width() - valueWidth, baseline),
            valueMetrics.elidedText(m_row.value, Qt::ElideRight, valueWidth + 1));
        painter.setFont(titleFont());
        painter.setPen(Color::secondaryLabel.resolved(palette()));
        // What the value and the gap leave over: in a row 200 wide, a value of 60 leaves 128 for
        // the title. When the value takes nearly everything the difference turns negative and is
        // held at 0.
        const qreal titleWidth = std::max<qreal>(width() - valueWidth - minimumGap, 0);
        painter.drawText(QPointF(0, baseline), titleMetrics.elidedText(m_row.title, Qt::ElideRight, titleWidth));
    }

private:
    static constexpr qreal minimumGap = 12;
    static QFont titleFont() { return TypeRamp::font(TextStyle::subheadline); }
    static QFont valueFont() { return TypeRamp::font(TextStyle::subheadline, FontWeight::semibold); }
    int lineHeight() const
    {
        // Ascent and descent are each the larger of the two fonts', matching the shared baseline
        // in paintEvent; adding up one font's metrics alone could cut the other.
        const QFontMetricsF title(titleFont());
        const QFontMetricsF value(valueFont());
        return coveringPixels(std::max(title.ascent(), value.ascent()) + std::max(title.descent(), value.descent()));
    }

    SessionStreakRow m_row;
};

// Returned without a parent, so the caller has to put it into a layout or a card.
KitTextBlock* headlineText(const QString& text)
{
    return new KitTextBlock(text, TypeRamp::font(TextStyle::headline), Color::primaryLabel);
}

} // namespace

QString sessionPercentText(double fraction)
{
    return PostureFormat::qualityPercentValue(fraction).value_or(QStringLiteral("\u2014"));
}

QString sessionSensitivityLine(const PostureSession& session)
{
    return sensitivityTitle(session.sensitivity()) + QStringLiteral(" sensitivity");
}

std::vector<StatCardContent> sessionStatTiles(
    const SessionSummaryStats& stats, StatDensity density, const LocaleFormat& locale)
{
    const PostureSession& session = stats.session();
    const double good = session.goodFraction();
    // Fills in what the five tiles have in common: the density, captured by value, and no trend.
    const auto tile
        = [density](QString title, QString value, QString caption, const char* symbol, DynamicColor accent) {
              return StatCardContent{.title = std::move(title),
                  .value = std::move(value),
                  .caption = std::move(caption),
                  .systemImage = QString::fromLatin1(symbol),
                  .accent = accent,
                  .trend = std::nullopt,
                  .density = density};
          };
    // This order is also the order of the cards in the grid. The captions of good posture and time
    // looking down come from one fraction, so 0.82 gives 0.82 and 0.18; a fraction that is not a
    // number stays so through the subtraction, and both captions then show the dash.
    return {
        tile(QStringLiteral("Duration"), formatDuration(session.totalDuration()), QStringLiteral("Monitored"),
            "clock.fill", Color::accentTeal),
        tile(QStringLiteral("Good posture"), formatDuration(session.goodPostureDuration), sessionPercentText(good),
            "checkmark.circle.fill", Color::goodGreen),
        tile(QStringLiteral("Time looking down"), formatDuration(session.poorPostureDuration),
            sessionPercentText(1.0 - good), "arrow.down.circle.fill", Color::cautionOrange),
        tile(QStringLiteral("Nudges"), QString::number(session.warningCount), QStringLiteral("Gentle nudges"),
            "bell.fill", Color::accentTeal),
        tile(QStringLiteral("Peak neck load"), stats.estimatedLoadText(locale),
            stats.addedLoadText(locale) + QStringLiteral(" above neutral"), "scalemass.fill", Color::loadIndigo),
    };
}

std::vector<SessionStreakRow> sessionStreakRows(const PostureSession& session, const LocaleFormat& locale)
{
    // The streaks card shows these rows from top to bottom in this order. The last value carries
    // the load above neutral in brackets behind the whole load.
    return {
        {QStringLiteral("Longest good streak"), formatDuration(session.longestGoodStreak)},
        {QStringLiteral("Longest look-down"), formatDuration(session.longestPoorStreak)},
        {QStringLiteral("Average tilt"), session.averageTiltText()},
        {QStringLiteral("Average neck load"),
            session.averageLoadText(locale) + QStringLiteral(" (") + session.averageAddedLoadText(locale)
                + QStringLiteral(")")},
    };
}

std::optional<RecordedSeriesCharts> sessionTimelineCharts(
    const SessionSummaryStats& stats, qreal chartHeight, const LocaleFormat& locale)
{
    const QList<SessionSample>& samples = stats.samples();
    // No value, rather than two empty charts, is what makes the timeline card show its sentence.
    if (samples.isEmpty()) {
        return std::nullopt;
    }
    RecordedSeriesCharts charts = recordedSeriesCharts(QStringLiteral("Minutes"), locale);
    const QString key = QStringLiteral("session");
    charts.tilt.points.reserve(static_cast<std::size_t>(samples.size()));
    charts.load.points.reserve(static_cast<std::size_t>(samples.size()));
    for (const SessionSample& sample : samples) {
        // The elapsed seconds become the position on the minutes axis, so a sample at 90 lands at
        // 1.5; both charts use the same position.
        const double minutes = sample.elapsed / 60.0;
        charts.tilt.points.push_back({key, minutes, sample.pitchDegrees});
        // Only the part above neutral is plotted: a sample 2 kg above it gives 2 and one 0.5 kg
        // below gives 0. The subtraction is in kilograms, so it has to come before the conversion
        // to the locale's unit.
        const double added = std::max(sample.neckLoadKg - PostureSession::neutralNeckLoadKg, 0.0);
        charts.load.points.push_back({key, minutes, PostureFormat::displayMass(added, locale)});
    }
    charts.tilt.height = chartHeight;
    charts.load.height = chartHeight;
    charts.tilt.accessibilityDescription = stats.timelineDescription(SeriesMeasure::tilt, locale);
    charts.load.accessibilityDescription = stats.timelineDescription(SeriesMeasure::addedLoad, locale);
    return charts;
}

QString sessionTimelineMissingText()
{
    return QStringLiteral("A detailed timeline wasn't recorded for this session.");
}

SessionHeadlineRow::SessionHeadlineRow(const KitEnvironment& kit, const SessionSummaryStats& stats,
    const Calendar& calendar, qreal ringDiameter, QWidget* parent)
    : QWidget(parent)
{
    const PostureSession& session = stats.session();
    m_ring = new ScoreRing(kit, stats.score(), QString(), ringDiameter, ringLineWidth);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(headlineTextSpacing);
    // Both the locale and the time zone come from the calendar, so the range is written for the
    // calendar's wall clock and not the machine's.
    texts->addWidget(headlineText(session.timeRangeText(LocaleFormat(calendar.locale()), calendar.timeZone())));
    texts->addWidget(new KitTextBlock(
        sessionSensitivityLine(session), TypeRamp::font(TextStyle::subheadline), Color::secondaryLabel));
    // The alignment keeps the button at its own width; without it the column would stretch it
    // across the whole text area.
    texts->addWidget(new ScoreExplainerButton(kit), 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(headlineSpacing);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    // The stretch gives all spare width to the texts, while the ring keeps its size.
    row->addLayout(texts, 1);
}

SessionStatsGrid::SessionStatsGrid(const KitEnvironment& kit, const SessionSummaryStats& stats,
    const LocaleFormat& locale, int minimumTileWidth, StatDensity density, QWidget* parent)
    : QWidget(parent)
{
    // All contents are made before the grid, because one column width has to suit every tile.
    std::vector<StatCardContent> contents = sessionStatTiles(stats, density, locale);
    // Columns no narrower than the widest tile's texts need, so a narrow window puts fewer
    // tiles in a row rather than cutting a title or a caption.
    int columnWidth = minimumTileWidth;
    // The widest need wins: with a minimum of 130 and tiles needing 118, 141.2 and 125, the
    // columns are sized for 141.2. With no tile above 130 the minimum stands.
    for (const StatCardContent& content : contents) {
        columnWidth = std::max(columnWidth, coveringPixels(statCardFittingWidth(content)));
    }
    m_grid = new AdaptiveGridLayout({.minimum = columnWidth, .maximum = std::nullopt, .spacing = gridSpacing}, this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // Moving the contents into the cards empties them, so the width has to be measured before this
    // loop. m_tiles keeps the order of sessionStatTiles.
    for (StatCardContent& content : contents) {
        auto* tile = new StatCard(kit, std::move(content));
        m_tiles.push_back(tile);
        m_grid->addWidget(tile);
    }
}

int SessionStatsGrid::columnMinimum() const
{
    return m_grid->column().minimum;
}

SessionStreaksCard::SessionStreaksCard(const SessionSummaryStats& stats, const LocaleFormat& locale, QWidget* parent)
    : CardView(nullptr, CardStyle{}, parent)
{
    std::vector<QWidget*> parts{headlineText(QStringLiteral("Streaks & averages"))};
    // The returned vector lives until the loop ends, so its rows can be taken by reference and
    // moved out.
    for (SessionStreakRow& row : sessionStreakRows(stats.session(), locale)) {
        parts.push_back(new StreakRowView(std::move(row)));
    }
    parts.push_back(
        new KitTextBlock(neckLoadEstimateNote(), TypeRamp::font(TextStyle::caption), Color::secondaryLabel));
    setContent(new DayCardColumn(streaksSpacing, parts));
}

SessionTimelineCard::SessionTimelineCard(
    const SessionSummaryStats& stats, const LocaleFormat& locale, qreal chartHeight, QWidget* parent)
    : CardView(nullptr, CardStyle{}, parent)
{
    std::vector<QWidget*> parts{headlineText(QStringLiteral("How this session went"))};
    // Both chart pointers are set together or both stay null, so a caller that finds one may rely
    // on the other. The data is moved into the charts and not used again afterwards.
    if (std::optional<RecordedSeriesCharts> charts = sessionTimelineCharts(stats, chartHeight, locale)) {
        m_tilt = new PostureSeriesChart(std::move(charts->tilt));
        m_load = new PostureSeriesChart(std::move(charts->load));
        parts.insert(parts.end(), {m_tilt, new KitDivider(dividerOpacity), m_load});
    } else {
        parts.push_back(
            new KitTextBlock(sessionTimelineMissingText(), TypeRamp::font(TextStyle::callout), Color::secondaryLabel));
    }
    setContent(new DayCardColumn(timelineSpacing, parts));
}

// Builds the sections from one set of statistics and stacks them from top to bottom; the streaks
// card is not kept in a member because no accessor hands it out.
SessionDetailView::SessionDetailView(
    const KitEnvironment& kit, const SessionSummaryStats& stats, const Calendar& calendar, QWidget* parent)
    : QWidget(parent)
{
    const LocaleFormat locale(calendar.locale());
    m_headline = new SessionHeadlineRow(kit, stats, calendar, ringDiameter);
    m_grid = new SessionStatsGrid(kit, stats, locale, minimumTileWidth, StatDensity::compact);
    m_timeline = new SessionTimelineCard(stats, locale, chartHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(detailSpacing);
    column->addWidget(m_headline);
    column->addWidget(m_grid);
    column->addWidget(new SessionStreaksCard(stats, locale));
    column->addWidget(m_timeline);
}

} // namespace stelvane
