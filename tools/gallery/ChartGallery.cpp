/*
 * Makes synthetic tilt curves and turns them into sheets of the posture series chart: two
 * sessions, one series, no points, a fixed day axis and a head leaning back. chartStates builds
 * each content with its card width, and chartSheet measures the height that content needs and
 * returns an entry that builds a new card whenever it is painted. The curves are sums of sines
 * without random input, so repeated runs draw the same lines.
 */
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/PostureSeriesChart.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <cmath>

namespace stelvane {

namespace {

using gallery::drawWidget;

constexpr int chartPadding = 16; // the day series card's

// A session's tilt in degrees, `count` readings from `start` to `end` on the x axis: a slow
// drift forward with a few longer slumps, the kind of line a morning at a desk gives.
std::vector<PostureSeriesPoint> sessionTilt(
    const QString& key, double start, double end, int count, double offset, double phase)
{
    std::vector<PostureSeriesPoint> points;
    for (int i = 0; i < count; ++i) {
        // Runs from 0 to 1 inclusive, which puts the last reading exactly on `end`. This needs a
        // count of at least 2, as a single reading would divide zero by zero.
        const double t = static_cast<double>(i) / (count - 1);
        // Clamping keeps only the positive half of the sine, so a slump rises to at most 14
        // degrees and is flat in between. With phase 0 the first lasts until t = π/9, about 0.35,
        // and the next begins near 0.70.
        const double slump = std::max(0.0, std::sin(t * 9 + phase)) * 14;
        const double y = offset + 6 * std::sin(t * 23 + phase) + 3 * std::sin(t * 61) + slump;
        points.push_back({key, start + t * (end - start), y});
    }
    return points;
}

// Takes the first list by value and appends to that copy, so a caller's curves stay usable. The
// points keep their series keys, which is how the two sessions remain distinguishable in one list.
std::vector<PostureSeriesPoint> joined(
    std::vector<PostureSeriesPoint> first, const std::vector<PostureSeriesPoint>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Sets what the tilt sheets have in common, including the neutral rule. The x domain and ticks are
// left at their defaults; the day sheet fills them in afterwards.
PostureSeriesChartContent tiltChart(std::vector<PostureSeriesPoint> points, const QString& xAxisLabel)
{
    return PostureSeriesChartContent{.title = QStringLiteral("Head position"),
        .caption = QStringLiteral("Forward tilt over time, in degrees."),
        .yAxisLabel = QStringLiteral("Degrees"),
        .xAxisLabel = xAxisLabel,
        .tint = Color::accentTeal,
        .points = std::move(points),
        .showsNeutralRule = true};
}

const QString firstSession = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const QString secondSession = QStringLiteral("9C1B7E52-2D7A-4B8E-8F0A-6A1D2E3F4B5C");

// The hours of a day every three hours, labelled as the day series card labels them.
std::vector<PostureSeriesAxisTick> threeHourTicks()
{
    // The labels hold a narrow no-break space between number and AM or PM, hence the fromUtf8
    // below. A label's index times three is its hour: index 5, "3 PM", lands at 15.0.
    const char* labels[]
        = {"12\u202FAM", "3\u202FAM", "6\u202FAM", "9\u202FAM", "12\u202FPM", "3\u202FPM", "6\u202FPM", "9\u202FPM"};
    std::vector<PostureSeriesAxisTick> ticks;
    for (int i = 0; i < 8; ++i) {
        ticks.push_back({i * 3.0, QString::fromUtf8(labels[i])});
    }
    return ticks;
}

struct ChartState {
    // Points to a string literal, so copies of this struct held by paint closures stay valid after
    // chartStates returns.
    const char* state;
    int width; // of the card
    PostureSeriesChartContent content;
};

std::vector<ChartState> chartStates()
{
    // The x values are hours of the day in decimals: 9.1 is 9:06 and 10.7 is 10:42.
    const auto morning = sessionTilt(firstSession, 9.1, 10.7, 120, 9, 0);
    const auto afternoon = sessionTilt(secondSession, 13.4, 14.6, 90, 12, 1.7);

    PostureSeriesChartContent day = tiltChart(joined(morning, afternoon), QStringLiteral("Time of day"));
    // The axis covers the full day although the points reach only from 9.1 to 14.6.
    day.xDomain = ChartRange{0, 24};
    day.xAxisTicks = threeHourTicks();
    day.accessibilitySummary = QStringLiteral("Head position over 2 sessions, from 1 to 31 degrees.");

    // A session card's load chart: one series over minutes, in indigo, without the rule.
    std::vector<PostureSeriesPoint> load;
    for (const PostureSeriesPoint& point : sessionTilt(QStringLiteral("session"), 0, 42, 200, 8, 0.4)) {
        // Scales degrees to a plausible load, 20 degrees giving 9, and stops at zero because the
        // curve can dip to just below it: offset 8 less the sines' combined 9.
        load.push_back({point.seriesKey, point.x, std::max(0.0, point.y * 0.45)});
    }
    PostureSeriesChartContent oneSeries{.title = QStringLiteral("Est. added neck load"),
        .caption = QStringLiteral("Estimated extra load above a neutral head, in kilograms. An estimate for wellness, "
                                  "not a medical measurement. Check with a doctor about pain or health decisions."),
        .yAxisLabel = QStringLiteral("kg"),
        .xAxisLabel = QStringLiteral("Minutes"),
        .tint = Color::loadIndigo,
        .points = std::move(load)};

    std::vector<PostureSeriesPoint> leaningBack;
    for (const PostureSeriesPoint& point : sessionTilt(QStringLiteral("session"), 0, 25, 150, -14, 2.2)) {
        // Together with the offset of -14 this centres the curve on -20 degrees before slumps are
        // added.
        leaningBack.push_back({point.seriesKey, point.x, point.y - 6});
    }

    return {
        {"two-sessions", 640, tiltChart(joined(morning, afternoon), QStringLiteral("Hour"))},
        {"one-series", 520, std::move(oneSeries)},
        {"empty-rule", 520, tiltChart({}, QStringLiteral("Minutes"))},
        {"day-domain", 892, std::move(day)},
        {"negative-tilt", 520, tiltChart(std::move(leaningBack), QStringLiteral("Minutes"))},
    };
}

GalleryEntry chartSheet(const ChartState& state)
{
    // This chart exists only to be measured. Its height depends on its width, so padding and
    // shadow are taken off the card's width first and added back to the height afterwards.
    PostureSeriesChart measure(state.content);
    const QMargins shadow = cardShadowMargins();
    const int chartWidth = state.width - 2 * chartPadding - shadow.left() - shadow.right();
    const int cardHeight = measure.heightForWidth(chartWidth) + 2 * chartPadding + shadow.top() + shadow.bottom();
    // The extra 24 is a margin of 12 on each side, matching the offset at which the card is drawn.
    return GalleryEntry{
        .component = QStringLiteral("posture-series-chart"),
        .state = QString::fromUtf8(state.state),
        .size = QSize(state.width + 24, cardHeight + 24),
        .paint =
            [state, cardHeight](QPainter& painter, const GalleryScene& scene) {
                CardView card(new PostureSeriesChart(state.content));
                drawWidget(painter, scene, card, QRect(12, 12, state.width, cardHeight));
            },
    };
}

} // namespace

void addChartEntries(std::vector<GalleryEntry>& entries)
{
    for (const ChartState& state : chartStates()) {
        entries.push_back(chartSheet(state));
    }
}

} // namespace stelvane
