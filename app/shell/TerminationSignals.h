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

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace stelvane
