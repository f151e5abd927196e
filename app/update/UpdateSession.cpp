/*
 * Runs each GET as a chain of replies, one per redirect hop, behind a single transfer object. The
 * session sets up and sends the requests; the transfer listens to the current reply in m_reply and
 * announces the response before any body. The handlers for data and for the end first call the one
 * before them, so the order holds even when a short reply arrives all at once. A verdict goes
 * through finish, where the first one wins, the reply is dropped and the finished signal is
 * queued.
 */
#include "app/update/UpdateSession.h"

#include "app/foundation/Saturating.h"
#include "app/update/UpdateManifest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace stelvane {
namespace {

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme().toLower() == u"https" && !url.host().isEmpty();
}

// Other 3xx statuses, such as 304, are not followed and end the transfer as ordinary responses.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

UpdateSession::UpdateSession(UpdateSessionOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_manager(new QNetworkAccessManager(this))
{
    // Qt's own policy would follow redirects to other hosts; the transfer decides each hop.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // dropReply decides when a reply is deleted.
    m_manager->setAutoDeleteReplies(false);
}

UpdateSession::~UpdateSession() = default;

UpdateTransfer* UpdateSession::get(const QUrl& url, QObject* parent)
{
    auto* transfer = new UpdateTransfer(this, parent);
    transfer->start(url);
    return transfer;
}

QNetworkReply* UpdateSession::send(const QUrl& url)
{
    QNetworkRequest request(url);
    QSslConfiguration tls = m_options.tls ? *m_options.tls : QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Per request: the manager's default jar would keep cookies for the life of the process.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setRawHeader("User-Agent", "Stelvane");
    request.setRawHeader("Accept-Language", "en");
    // Zero would switch Qt's time-out off, so the shortest wait is 1 ms.
    request.setTransferTimeout(std::max(1, clampedMilliseconds(m_options.idleTimeout)));
    QNetworkReply* reply = m_manager->get(request);
    // Qt stops taking in data when this buffer is full, so a handler that leaves bytes unread can
    // stall the transfer.
    reply->setReadBufferSize(UpdateTransfer::readBufferSize);
    return reply;
}

UpdateTransfer::UpdateTransfer(UpdateSession* session, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        const auto seconds
            = std::chrono::duration<double>(m_session ? m_session->options().deadline : std::chrono::milliseconds(0));
        finish(TransportError{
            QNetworkReply::TimeoutError, QStringLiteral("The transfer took longer than %1 s").arg(seconds.count())});
    });
}

// The reply belongs to the session's manager, so without this it would go on loading after the
// transfer is gone.
UpdateTransfer::~UpdateTransfer()
{
    dropReply();
}

void UpdateTransfer::start(const QUrl& url)
{
    if (!m_session || !isHttps(url)) {
        finish(URLError::badURL);
        return;
    }
    m_url = url;
    // Only the first request starts the deadline, as onMetaData counts a redirect before calling
    // start again. With 30 s in all, a redirect after 10 s leaves 20 s for the rest.
    if (!m_deadline->isActive() && m_redirects == 0) {
        m_deadline->start(std::max(1, clampedMilliseconds(m_session->options().deadline)));
    }
    m_reply = m_session->send(url);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateTransfer::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateTransfer::onReplyFinished);
    // Destroying the session deletes its manager and the replies with it; this ends the transfer
    // at once. m_reply is already null by then, so finish does not touch the dying reply.
    connect(m_reply, &QObject::destroyed, this, [this] {
        finish(TransportError{QNetworkReply::OperationCanceledError, QStringLiteral("The update session closed")});
    });
}

qint64 UpdateTransfer::bytesAvailable() const
{
    return m_reply && !m_finished ? m_reply->bytesAvailable() : 0;
}

QByteArray UpdateTransfer::read(qint64 maxBytes)
{
    if (!m_reply || m_finished) {
        return {};
    }
    return m_reply->read(maxBytes);
}

void UpdateTransfer::fail(const UpdateNetworkError& error)
{
    finish(error);
}

std::optional<QUrl> UpdateTransfer::trustedRedirect(int status) const
{
    // With a limit of 5, the fifth redirect is followed and the sixth becomes the final response.
    if (!isRedirect(status) || !m_session || m_redirects >= m_session->options().maxRedirects) {
        return std::nullopt;
    }
    const QByteArray location = m_reply->rawHeader("Location");
    const QUrl target(QString::fromLatin1(location), QUrl::StrictMode);
    if (location.isEmpty() || !target.isValid()) {
        return std::nullopt;
    }
    // A relative Location is resolved against the current hop, so c seen from /a/b gives /a/c, and
    // the trust rule judges the full URL.
    const QUrl resolved = m_url.resolved(target);
    if (!UpdateManifest::isTrustedURL(resolved, m_session->options().endpoint)) {
        return std::nullopt;
    }
    return resolved;
}

void UpdateTransfer::onMetaData()
{
    // Both metaDataChanged and readyRead lead here, possibly several times; m_responded keeps the
    // announcement to one.
    if (m_responded || m_finished || !m_reply) {
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    if (const auto target = trustedRedirect(status.toInt())) {
        ++m_redirects;
        // The old reply must go before start overwrites m_reply, or it would stay connected and
        // its signals would be taken for the new hop's.
        dropReply();
        start(*target);
        return;
    }
    m_responded = true;
    UpdateResponse response{status.toInt(), std::nullopt};
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        response.declaredLength = length.toLongLong();
    }
    Q_EMIT responseReceived(response);
}

void UpdateTransfer::onReadyRead()
{
    onMetaData();
    // Tested again because a responseReceived handler may have failed the transfer, and a redirect
    // leaves m_responded false.
    if (m_responded && !m_finished && bytesAvailable() > 0) {
        Q_EMIT bodyAvailable();
    }
}

void UpdateTransfer::onReplyFinished()
{
    if (m_finished || !m_reply) {
        return;
    }
    // onReadyRead may swap m_reply for the next hop; the old pointer shows whether this end still
    // counts.
    QPointer<QNetworkReply> reply = m_reply;
    onReadyRead();
    if (m_finished || reply != m_reply) {
        return; // failed by the caller, or replaced by a redirect
    }
    // Qt reports statuses such as 404 as errors too. A caller that refused the status in
    // responseReceived has already set its own verdict and never gets here.
    const QNetworkReply::NetworkError code = m_reply->error();
    if (code == QNetworkReply::OperationCanceledError) {
        // Our own aborts are disconnected first, so this is the idle time-out, which Qt 6.4
        // reports as a cancellation.
        const auto seconds = std::chrono::duration<double>(
            m_session ? m_session->options().idleTimeout : std::chrono::milliseconds(0));
        finish(TransportError{
            QNetworkReply::TimeoutError, QStringLiteral("No data arrived for %1 s").arg(seconds.count())});
    } else if (code != QNetworkReply::NoError) {
        finish(TransportError{code, m_reply->errorString()});
    } else if (!m_responded) {
        finish(URLError::badServerResponse);
    } else {
        finish(std::nullopt);
    }
}

void UpdateTransfer::finish(std::optional<UpdateNetworkError> error)
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_error = std::move(error);
    m_deadline->stop();
    // Bytes still unread are lost here, even on success.
    dropReply();
    QMetaObject::invokeMethod(this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
}

void UpdateTransfer::dropReply()
{
    if (!m_reply) {
        return;
    }
    QNetworkReply* reply = m_reply;
    // Cleared and disconnected before abort, which emits finished at once and would otherwise
    // re-enter onReplyFinished.
    m_reply = nullptr;
    reply->disconnect(this);
    // A reply that already failed finishes by itself; aborting it again only makes Qt complain.
    if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        reply->abort();
    }
    // Deferred, since this can run inside one of the reply's own signals.
    reply->deleteLater();
}

} // namespace stelvane
