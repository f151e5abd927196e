#include "app/ui_kit/CardView.h"
#include "app/ui_kit/DaySeriesCard.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PostureSeriesChart.h"
#include "shared/SchemePalette.h"
#include "shared/SymbolRegistry.h"

#include <QDateTime>
#include <QPainter>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace stelvane;

namespace {

// A screenful of the kit once its caches are warm: a dozen raised cards (glass surface and
// cached shadow) and thirty symbols from the registry's cache, at the scale given.
void BM_RaisedCardsAndCachedSymbols(benchmark::State& state)
{
    const auto scale = static_cast<int>(state.range(0));
    KitEnvironment kit;
    const QPalette palette = schemePalette(ColorScheme::light);
    std::vector<std::unique_ptr<CardView>> cards;
    for (int i = 0; i < 12; ++i) {
        auto card = std::make_unique<CardView>(nullptr);
        card->setPalette(palette);
        card->resize(300, 140);
        cards.push_back(std::move(card));
    }
    const QStringList& names = SymbolRegistry::names();
    const QColor ink = Color::primaryLabel.resolved(ColorScheme::light);

    QImage canvas(QSize(1240, 620) * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    const auto paintScreen = [&] {
        QPainter painter(&canvas);
        for (int i = 0; i < 12; ++i) {
            cards[static_cast<std::size_t>(i)]->paint(&painter, QRect((i % 4) * 310, (i / 4) * 150, 300, 140));
        }
        for (int i = 0; i < 30; ++i) {
            const QString& name = names.at(i % names.size());
            painter.drawPixmap(
                QPointF(20 + (i % 10) * 120, 470 + (i / 10) * 40), kit.symbols().pixmap(name, 16, ink, scale));
        }
    };
    canvas.fill(palette.color(QPalette::Window));
    paintScreen();
    for (auto _ : state) {
        paintScreen();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

BENCHMARK(BM_RaisedCardsAndCachedSymbols)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A day chart at its fullest: ten sessions of 600 readings each (6,000 points) over a fixed
// 0...24 domain with hour ticks, a plot 860 wide and 130 tall. The paths are built once by the
// first paint; each iteration paints the cached chart (texts, grid, rule, areas and lines).
// Target: under 16 ms a paint.
void BM_PostureSeriesChartPaint(benchmark::State& state)
{
    const auto scale = static_cast<int>(state.range(0));
    PostureSeriesChartContent content{.title = QStringLiteral("Head position"),
        .caption = QStringLiteral("Forward tilt over time, in degrees."),
        .yAxisLabel = QStringLiteral("Degrees"),
        .xAxisLabel = QStringLiteral("Time of day"),
        .showsNeutralRule = true,
        .xDomain = ChartRange{0, 24},
        .height = 130};
    for (int hour = 0; hour < 24; hour += 2) {
        content.xAxisTicks.push_back({static_cast<double>(hour), QStringLiteral("%1 h").arg(hour)});
    }
    for (int session = 0; session < 10; ++session) {
        const QString key = QStringLiteral("session-%1").arg(session);
        const double start = 6 + session * 1.5;
        for (int i = 0; i < 600; ++i) {
            const double t = i / 599.0;
            content.points.push_back(
                {key, start + t * 1.2, 10 + 8 * std::sin(t * 40 + session) + 5 * std::sin(t * 97)});
        }
    }
    PostureSeriesChart chart(content);
    chart.setPalette(schemePalette(ColorScheme::light));
    chart.resize(860, chart.heightForWidth(860));

    QImage canvas(chart.size() * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        chart.paint(&painter, chart.rect());
    }
    const int builds = chart.geometryBuilds();
    const int layers = chart.plotLayerBuilds();
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        chart.paint(&painter, chart.rect());
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    if (chart.geometryBuilds() != builds) {
        state.SkipWithError("the paths were built again while painting");
    }
    if (chart.plotLayerBuilds() != layers) {
        state.SkipWithError("the plot was drawn again while painting");
    }
    state.SetLabel("target < 16 ms");
}

BENCHMARK(BM_PostureSeriesChartPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The day series card at its fullest: ten sessions of 600 readings each, both charts, a card
// 860 points wide inside. The first paint builds the charts' paths; each iteration paints the
// whole card (background, heading, both charts) from the cache. Target: under 16 ms a paint.
void BM_DaySeriesCardPaint(benchmark::State& state)
{
    const auto scale = static_cast<int>(state.range(0));
    const Calendar calendar(QTimeZone("Europe/Berlin"), Qt::Monday, QLocale(QLocale::English, QLocale::UnitedKingdom));
    const Date day = Date::fromDateTime(QDateTime(QDate(2026, 2, 14), QTime(0, 0), QTimeZone("Europe/Berlin")));
    DaySeries series{.day = day, .points = {}, .sessionCount = 10};
    for (int session = 0; session < 10; ++session) {
        const QUuid id(static_cast<uint>(session + 1), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0);
        const double start = 6 + session * 1.5;
        for (int i = 0; i < 600; ++i) {
            const double t = i / 599.0;
            const double hour = start + t * 1.2;
            const double pitch = 10 + 8 * std::sin(t * 40 + session) + 5 * std::sin(t * 97);
            series.points.append({id, hour, day.addingSeconds(hour * 3600), pitch, std::max(0.0, pitch * 0.4)});
        }
    }
    DaySeriesCard card;
    card.setPalette(schemePalette(ColorScheme::light));
    card.refresh(series, calendar, LocaleFormat(calendar.locale()));
    card.setAttribute(Qt::WA_DontShowOnScreen);
    const int width = 860 + card.width() - card.contentRect().width();
    card.resize(width, card.heightForWidth(width));
    card.show();
    QCoreApplication::processEvents(); // the measured width picks the 2-hour ticks
    card.resize(width, card.heightForWidth(width));
    QCoreApplication::processEvents();

    QImage canvas(card.size() * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    const auto paint = [&] {
        QPainter painter(&canvas);
        card.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    };
    canvas.fill(Qt::white);
    paint();
    const int builds = card.tiltChart()->geometryBuilds() + card.loadChart()->geometryBuilds();
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    if (card.tiltChart()->geometryBuilds() + card.loadChart()->geometryBuilds() != builds) {
        state.SkipWithError("the paths were built again while painting");
    }
    state.SetLabel("target < 16 ms");
}

BENCHMARK(BM_DaySeriesCardPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
