#include <QApplication>

#include <benchmark/benchmark.h>

// The main of the benchmarks that draw: one offscreen QApplication for fonts, pixmaps and
// widgets, then every benchmark of the program.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
