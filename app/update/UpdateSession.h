#pragma once

#include "app/update/UpdateEndpoint.h"
#include "app/update/UpdateNetworkError.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace stelvane {

struct UpdateSessionOptions {
    // The authorities the session trusts: a test authority in tests; none, the system's, read
    // when a transfer starts (loading them costs a launch several milliseconds).
    std::optional<QSslConfiguration> tls;
    // The only place a redirect may lead to (the trust rule of the manifest).
    UpdateEndpoint endpoint;
    // Longest wait for more data.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(30)};
    // Longest whole transfer, redirects included.
    std::chrono::milliseconds deadline{std::chrono::seconds(30)};
    // Redirects followed before the next one counts as refused.
    int maxRedirects = 5;
};

// The response a transfer ends on: its status and its declared length, if any.
struct UpdateResponse {
    int status = 0;
    std::optional<qint64> declaredLength;

    friend bool operator==(const UpdateResponse&, const UpdateResponse&) = default;
};

class UpdateTransfer;

// A hardened HTTPS client for the self-update: only https, no cookies, no cache, no stored
// credentials, two fixed headers, an idle time-out and a deadline, and redirects followed only
// to the endpoint. One access manager per session; a session and its transfers stay on the
// thread that made the session.
class UpdateSession : public QObject {
    Q_OBJECT

public:
    explicit UpdateSession(UpdateSessionOptions options, QObject* parent = nullptr);
    ~UpdateSession() override;

    const UpdateSessionOptions& options() const { return m_options; }

    // Starts a GET. The transfer is a child of parent: destroying either aborts it.
    UpdateTransfer* get(const QUrl& url, QObject* parent);

private:
    friend class UpdateTransfer;

    QNetworkReply* send(const QUrl& url);

    UpdateSessionOptions m_options;
    QNetworkAccessManager* m_manager = nullptr;
};

// One GET through an UpdateSession. A redirect whose target passes the trust rule is followed
// as a new request, up to the session's limit; any other redirect is the response the
// transfer ends on. Signals: responseReceived once, then bodyAvailable as data arrives
// (read it all in the handler), then finished once. The body is held at most
// readBufferSize at a time.
class UpdateTransfer : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 readBufferSize = 64 * 1024;

    ~UpdateTransfer() override;

    qint64 bytesAvailable() const;
    QByteArray read(qint64 maxBytes);

    // Stops the transfer with a verdict of the caller's; finished follows with it.
    void fail(const UpdateNetworkError& error);

    bool isFinished() const { return m_finished; }
    // Set once finished with a failure.
    const std::optional<UpdateNetworkError>& error() const { return m_error; }

Q_SIGNALS:
    void responseReceived(const stelvane::UpdateResponse& response);
    void bodyAvailable();
    // Queued after the end, so a handler may delete the transfer.
    void finished();

private:
    friend class UpdateSession;

    UpdateTransfer(UpdateSession* session, QObject* parent);

    void start(const QUrl& url);
    void onMetaData();
    void onReadyRead();
    void onReplyFinished();
    std::optional<QUrl> trustedRedirect(int status) const;
    void finish(std::optional<UpdateNetworkError> error);
    void dropReply();

    QPointer<UpdateSession> m_session;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QTimer* m_deadline = nullptr;
    int m_redirects = 0;
    bool m_responded = false;
    bool m_finished = false;
    std::optional<UpdateNetworkError> m_error;
};

} // namespace stelvane
