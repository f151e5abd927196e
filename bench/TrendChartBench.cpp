#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/TrendChartView.h"
#include "shared/SchemePalette.h"

#include <QDateTime>
#include <QPainter>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace stelvane;

namespace {

// Three years of days (1,100 points), nearly all tracked, on a chart 800 × 300.
struct ThreeYears {
    Calendar calendar{QTimeZone("Europe/Berlin"), Qt::Monday, QLocale(QLocale::English, QLocale::UnitedStates)};
    KitEnvironment kit;
    TrendChartView chart{kit};

    ThreeYears()
    {
        const Date first = Date::fromDateTime(QDateTime(QDate(2023, 3, 1), QTime(0, 0), QTimeZone("Europe/Berlin")));
        TrendChartData data{.metric = TrendMetric::posture, .rangeLabel = QStringLiteral("three years")};
        for (int i = 0; i < 1100; ++i) {
            const bool tracked = i % 7 != 6;
            const int score = tracked ? 40 + static_cast<int>(std::lround(30 + 25 * std::sin(i * 0.37))) : 0;
            data.points.append({.day = *calendar.addingDays(first, i),
                .score = score,
                .addedNeckLoadKg = tracked ? 4.0 : 0.0,
                .monitoredMinutes = tracked ? 60.0 : 0.0,
                .hasData = tracked});
        }
        data.rangeStart = data.points.front().day;
        data.rangeEnd = data.points.back().day;
        data.average = 70;
        data.change = 2;
        chart.refresh(data, calendar, LocaleFormat(calendar.locale()));
        chart.setPalette(schemePalette(ColorScheme::light));
        chart.resize(800, 300);
    }
};

// Each iteration paints the chart from its kept layout and bar layer: summary, grid, labels,
// rule and bars. Target: under 5 ms a paint.
void BM_TrendChartPaint(benchmark::State& state)
{
    const auto scale = static_cast<int>(state.range(0));
    ThreeYears fixture;
    QImage canvas(fixture.chart.size() * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        fixture.chart.paint(&painter, fixture.chart.rect());
    }
    const int builds = fixture.chart.barLayerBuilds();
    for (auto _ : state) {
        QPainter painter(&canvas);
        fixture.chart.paint(&painter, fixture.chart.rect());
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    if (fixture.chart.barLayerBuilds() != builds) {
        state.SkipWithError("the bars were drawn again while painting");
    }
    state.SetLabel("target < 5 ms");
}

BENCHMARK(BM_TrendChartPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The pointer moving to another day: the layout is built again and painted with the other
// bars dimmed (the bar layer is kept).
void BM_TrendChartHoverRepaint(benchmark::State& state)
{
    ThreeYears fixture;
    QImage canvas(fixture.chart.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    qsizetype day = 0;
    for (auto _ : state) {
        day = (day + 1) % fixture.chart.data().points.size();
        fixture.chart.setSelectedDate(fixture.chart.data().points.at(day).day);
        QPainter painter(&canvas);
        fixture.chart.paint(&painter, fixture.chart.rect());
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.SetLabel("target < 5 ms");
}

BENCHMARK(BM_TrendChartHoverRepaint)->Unit(benchmark::kMillisecond);

// New data: the first paint after a refresh lays the chart out and draws every bar into the
// layer. Target: under 5 ms, a paint's budget.
void BM_TrendChartFirstPaint(benchmark::State& state)
{
    ThreeYears fixture;
    const TrendChartData data = fixture.chart.data();
    QImage canvas(fixture.chart.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    for (auto _ : state) {
        fixture.chart.refresh(data, fixture.calendar, LocaleFormat(fixture.calendar.locale()));
        QPainter painter(&canvas);
        fixture.chart.paint(&painter, fixture.chart.rect());
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.SetLabel("target < 5 ms");
}

BENCHMARK(BM_TrendChartFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
