// The yardstick for the app's start-up: a Qt Widgets program with one 980 × 660 window and
// nothing else. It prints "Bare window painted" once its first paint was handled, as the app
// logs its own first paint, and quits on SIGTERM as the app does.

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget& window)
        : m_window(window)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == &m_window) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::fputs("Bare window painted\n", stderr);
                    std::fflush(stderr);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return 1;
    }
    QSocketNotifier terminate(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&terminate, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onTerminate);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(980, 660);
    FirstPaint watcher(window);
    app.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
