#include "app/screen_models/SessionSummaryStats.h"
#include "app/screens/monitoring/SessionCards.h"
#include "app/ui_kit/KitEnvironment.h"
#include "bench/StoredHistory.h"
#include "shared/SchemePalette.h"
#include "tests/screens/SessionFixtures.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace stelvane {
namespace {

// A session's detail as the screen shows it after a push: the series decoded, every section
// built, laid out at 900 points wide and painted once into a picture of its height. Target:
// under 30 ms.
void BM_SessionDetailBuildAndPaint(benchmark::State& state)
{
    const auto scale = static_cast<int>(state.range(0));
    KitEnvironment kit;
    const PostureSession session = test::recordedSession(600);
    const Calendar calendar(QTimeZone("Europe/Berlin"), Qt::Monday, QLocale(QLocale::English, QLocale::UnitedKingdom));
    constexpr int width = 900;
    QImage canvas;
    for (auto _ : state) {
        SessionDetailView detail(kit, SessionSummaryStats(session), calendar);
        detail.setPalette(schemePalette(ColorScheme::light));
        detail.setAttribute(Qt::WA_DontShowOnScreen);
        detail.resize(width, detail.heightForWidth(width));
        detail.show();
        if (canvas.size() != detail.size() * scale) {
            canvas = QImage(detail.size() * scale, QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(scale);
        }
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        detail.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.SetLabel("target < 30 ms");
}

BENCHMARK(BM_SessionDetailBuildAndPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The newest of ten thousand stored sessions against the rest: the week's fetch, the count and
// the best earlier stretch. Target: under 5 ms.
void BM_SessionComparisons(benchmark::State& state)
{
    bench::OpenHistory open;
    const auto newest = open.history.sessionsOnDay(bench::History::shared().newest, SessionFetch::Series::omitted);
    if (newest.isEmpty()) {
        state.SkipWithError("no newest session");
        return;
    }
    const SessionSummaryStats stats(newest.front(), &open.history);
    SessionComparisons comparisons;
    for (auto _ : state) {
        comparisons = stats.loadComparisons();
        benchmark::DoNotOptimize(comparisons);
    }
    if (comparisons.earlierSessionCount != bench::sessionCount - 1 || comparisons.weekScores.size() != 28) {
        state.SkipWithError("the comparison read the wrong sessions");
    }
    state.SetLabel("target < 5 ms");
}

BENCHMARK(BM_SessionComparisons)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace stelvane
