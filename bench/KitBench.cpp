#include "app/ui_kit/CardView.h"
#include "app/ui_kit/KitEnvironment.h"
#include "shared/SchemePalette.h"
#include "shared/SymbolRegistry.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
