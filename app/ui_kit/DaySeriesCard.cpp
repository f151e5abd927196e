/*
 * Turns one day's readings into a tilt chart and an added-load chart inside a card, or shows a
 * note in their place. refresh() stores the series, calendar and locale, and setChartWidth()
 * stores the measured width; both end in rebuild(), which derives what the card shows from those
 * four fields. The free functions do that derivation without a widget: shared titles first, then
 * points, axis and spoken summary. Before the first refresh() there is no calendar or locale, so a
 * width that arrives early is stored and the note stays.
 */
#include "app/ui_kit/DaySeriesCard.h"

#include "app/model/DayTimeline.h"
#include "app/ui_kit/DayChartParts.h"
#include "app/ui_kit/DeferredWidth.h"
#include "shared/PostureFormat.h"
#include "shared/TypeRamp.h"

namespace stelvane {

namespace {

constexpr int contentSpacing = 16;
constexpr qreal chartHeight = 130;
constexpr qreal dividerOpacity = 0.4;
constexpr int unmeasuredStep = 3;

// A null locale leaves the values as they are, as tilt in degrees needs; with a locale each value
// is treated as a mass and converted to its unit. Points of one session carry the same id text,
// and the order of the series is kept.
std::vector<PostureSeriesPoint> plotted(const DaySeries& series, DaySeries::Measure measure, const LocaleFormat* locale)
{
    std::vector<PostureSeriesPoint> points;
    points.reserve(static_cast<std::size_t>(series.points.size()));
    for (const DaySeriesPoint& point : series.points) {
        const double value = DaySeries::value(point, measure);
        points.push_back({point.sessionID.toString(QUuid::WithoutBraces).toUpper(), point.hour,
            locale ? PostureFormat::displayMass(value, *locale) : value});
    }
    return points;
}

} // namespace

// A 900-point width gives a step of 2 and twelve ticks, 0 to 22; a 400-point width gives 6 and
// ticks at 0, 6, 12 and 18.
int daySeriesHourStep(qreal chartWidth)
{
    return dayAxisHourStep(chartWidth, unmeasuredStep);
}

std::vector<PostureSeriesAxisTick> dayHourTicks(int step, const Calendar& calendar, const LocaleFormat& locale)
{
    std::vector<PostureSeriesAxisTick> ticks;
    for (const int hour : dayAxisTickHours(step)) {
        ticks.push_back({static_cast<double>(hour), DayTimeline::hourLabel(hour, calendar, locale)});
    }
    return ticks;
}

QString neckLoadEstimateNote()
{
    return QStringLiteral(
        "An estimate for wellness, not a medical measurement. Check with a doctor about pain or health decisions.");
}

RecordedSeriesCharts recordedSeriesCharts(const QString& xAxisLabel, const LocaleFormat& locale)
{
    return {
        .tilt = {.title = QStringLiteral("Head position"),
            .caption = QStringLiteral("Forward tilt over time, in degrees."),
            .yAxisLabel = QStringLiteral("Degrees"),
            .xAxisLabel = xAxisLabel,
            .tint = Color::accentTeal,
            .showsNeutralRule = true},
        .load = {.title = QStringLiteral("Est. added neck load"),
            .caption = QStringLiteral("Estimated extra load above a neutral head, in ")
                + PostureFormat::massUnitName(locale) + QStringLiteral(". ") + neckLoadEstimateNote(),
            .yAxisLabel = PostureFormat::massUnitSymbol(locale),
            .xAxisLabel = xAxisLabel,
            .tint = Color::loadIndigo,
            .showsNeutralRule = false},
    };
}

DaySeriesCharts daySeriesCharts(const DaySeries& series, std::vector<PostureSeriesAxisTick> ticks,
    const Calendar& calendar, const LocaleFormat& locale)
{
    // The titles must be filled in before plot runs, because the summary is built from
    // chart.title.
    DaySeriesCharts charts = recordedSeriesCharts(QStringLiteral("Time of day"), locale);
    const auto plot = [&](PostureSeriesChartContent& chart, DaySeries::Measure measure, const QString& unit,
                          const LocaleFormat* massLocale) {
        chart.points = plotted(series, measure, massLocale);
        chart.xDomain = ChartRange{0, 24};
        chart.xAxisTicks = ticks;
        chart.height = chartHeight;
        chart.accessibilitySummary = series.accessibilitySummary(chart.title, unit, measure, calendar, locale);
    };
    plot(charts.tilt, DaySeries::Measure::tilt, QStringLiteral("degrees"), nullptr);
    plot(charts.load, DaySeries::Measure::addedLoad, PostureFormat::massUnitName(locale), &locale);
    return charts;
}

DaySeriesCard::DaySeriesCard(QWidget* parent)
    : CardView(nullptr, CardStyle{}, parent)
    , m_header(new DayCardHeader(QStringLiteral("How the day went"),
          QStringLiteral("Midnight to midnight \u00B7 gaps are time that wasn't monitored"),
          DayCardHeader::Speech::spoken))
    , m_emptyNote(new KitTextBlock(QStringLiteral("A detailed timeline wasn't recorded for this day."),
          TypeRamp::font(TextStyle::callout), Color::secondaryLabel))
    , m_tilt(new PostureSeriesChart({}))
    , m_divider(new KitDivider(dividerOpacity))
    , m_load(new PostureSeriesChart({}))
{
    setContent(new DayCardColumn(contentSpacing, {m_header, m_emptyNote, m_tilt, m_divider, m_load}));
    // Watches the content, not the card, so the width is the one the charts really get. The
    // content owns the watcher, which is why no member keeps it.
    new DeferredWidth(*content(), [this](qreal width) { setChartWidth(width); });
    rebuild();
}

DaySeriesCard::~DaySeriesCard() = default;

void DaySeriesCard::refresh(DaySeries series, Calendar calendar, LocaleFormat locale)
{
    m_series = std::move(series);
    m_calendar = std::move(calendar);
    m_locale = std::move(locale);
    rebuild();
}

const PostureSeriesChart* DaySeriesCard::tiltChart() const
{
    // Asks for visibility relative to the card, so the answer is right even while the card itself
    // is not on screen.
    return m_tilt->isVisibleTo(this) ? m_tilt : nullptr;
}

const PostureSeriesChart* DaySeriesCard::loadChart() const
{
    return m_load->isVisibleTo(this) ? m_load : nullptr;
}

bool DaySeriesCard::showsEmptyNote() const
{
    return m_emptyNote->isVisibleTo(this);
}

void DaySeriesCard::setChartWidth(qreal width)
{
    if (width == m_chartWidth) {
        return;
    }
    m_chartWidth = width;
    rebuild();
}

void DaySeriesCard::rebuild()
{
    // Calendar and locale are dereferenced below, so a missing one counts as empty too. In that
    // case the hidden charts keep their former content until the next rebuild with readings.
    const bool empty = m_series.points.isEmpty() || !m_calendar || !m_locale;
    m_emptyNote->setVisible(empty);
    m_tilt->setVisible(!empty);
    m_divider->setVisible(!empty);
    m_load->setVisible(!empty);
    if (empty) {
        return;
    }
    DaySeriesCharts charts = daySeriesCharts(
        m_series, dayHourTicks(daySeriesHourStep(m_chartWidth), *m_calendar, *m_locale), *m_calendar, *m_locale);
    m_tilt->setContent(std::move(charts.tilt));
    m_load->setContent(std::move(charts.load));
}

} // namespace stelvane
