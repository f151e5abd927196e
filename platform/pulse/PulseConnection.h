#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace stelvane {

// The one connection to the sound server, shared by the adapters of this folder. libpulse
// runs its own thread; nothing on it touches application state, and change notices come back
// to the main thread as changed(). It never starts a server; without one (or after losing it)
// every read answers none and the connection retries every few seconds. Destroy the objects
// that use the connection first.
class PulseConnection : public QObject {
    Q_OBJECT

public:
    // `server` empty: the user's default server; otherwise a libpulse server address.
    explicit PulseConnection(const QString& server = {}, QObject* parent = nullptr);
    ~PulseConnection() override;

    // For the adapters of this folder only (PulseConnectionPrivate.h).
    class Private;
    Private& d() const { return *m_d; }

Q_SIGNALS:
    // The default sink, the set of sinks or a sink changed, or the server came or went.
    void changed();
    // The connection became ready: at start and each time the server comes back. Follows the
    // changed() it comes with.
    void connected();

private:
    std::unique_ptr<Private> m_d;
};

} // namespace stelvane
