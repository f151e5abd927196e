#pragma once

#include <QObject>

class QSocketNotifier;

namespace stelvane {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread (self-pipe), so the
// application can shut down through its normal path.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Quits the application on the first request, through `QCoreApplication::quit`, so the
    // normal shutdown runs. A request that comes before the event loop runs waits in the
    // socket and quits as soon as the loop turns; later ones (a second Ctrl+C while shutting
    // down) change nothing.
    void quitApplicationOnRequest();

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    bool m_quitting = false;
};

} // namespace stelvane
