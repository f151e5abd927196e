#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

QtMessageHandler g_printing = nullptr;

// The offscreen platform warns each time a window's size limits change, which the screens do
// as they are built; the line says nothing about what is measured and would bury the table.
void dropSizeHintNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    g_printing(type, context, message);
}

} // namespace

// The main of the benchmarks that draw: one offscreen QApplication for fonts, pixmaps and
// widgets, then every benchmark of the program.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_printing = qInstallMessageHandler(&dropSizeHintNotice);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
