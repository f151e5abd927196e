/*
 * Builds the options of the two update sessions, which differ only in their deadline, and collects
 * the manifest body in memory. fetchManifest checks the status and declared length first, then
 * counts the bytes as they arrive, into a buffer its handlers share. Either check refuses by
 * failing the transfer, so once a transfer exists the answer is given only from its finished
 * handler.
 */
#include "app/update/UpdateNetwork.h"

#include "app/update/UpdateManifest.h"

#include <memory>

namespace stelvane::UpdateNetwork {
namespace {

UpdateSessionOptions sessionOptions(
    const std::optional<QSslConfiguration>& tls, const UpdateEndpoint& endpoint, std::chrono::milliseconds deadline)
{
    UpdateSessionOptions options;
    options.tls = tls;
    options.endpoint = endpoint;
    options.idleTimeout = idleTimeout;
    options.deadline = deadline;
    return options;
}

} // namespace

std::optional<QSslConfiguration> systemTls()
{
    // Empty makes UpdateSession::send take Qt's default configuration at each request.
    return std::nullopt;
}

UpdateSessionOptions manifestSessionOptions(const std::optional<QSslConfiguration>& tls, const UpdateEndpoint& endpoint)
{
    return sessionOptions(tls, endpoint, manifestDeadline);
}

UpdateSessionOptions downloadSessionOptions(const std::optional<QSslConfiguration>& tls, const UpdateEndpoint& endpoint)
{
    return sessionOptions(tls, endpoint, downloadDeadline);
}

void fetchManifest(UpdateSession& session, QObject* context, std::function<void(ManifestBytes)> done)
{
    const auto url = UpdateManifest::manifestURL(session.options().endpoint);
    if (!url) {
        // Queued so that done never runs inside this call; Qt drops it if context is destroyed
        // first.
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(std::unexpected(URLError::badURL)); }, Qt::QueuedConnection);
        return;
    }
    // Connecting after get loses nothing: even a URL refused at once reports finished through the
    // event loop.
    UpdateTransfer* transfer = session.get(*url, context);
    auto body = std::make_shared<QByteArray>();
    QObject::connect(transfer, &UpdateTransfer::responseReceived, transfer, [transfer](const UpdateResponse& response) {
        if (response.status != 200 || (response.declaredLength && *response.declaredLength > manifestSizeLimit)) {
            transfer->fail(URLError::badServerResponse);
        }
    });
    QObject::connect(transfer, &UpdateTransfer::bodyAvailable, transfer, [transfer, body] {
        while (!transfer->isFinished() && transfer->bytesAvailable() > 0) {
            // One byte past the limit is enough to know the body is too large.
            const QByteArray chunk = transfer->read(manifestSizeLimit - body->size() + 1);
            // With 65,000 bytes held the read asks for 537; if all come, 65,537 is over the limit
            // and nothing is appended.
            if (body->size() + chunk.size() > manifestSizeLimit) {
                transfer->fail(InstallFailure::tooLarge);
                return;
            }
            body->append(chunk);
        }
    });
    // The error is tested first, so a partial body is never handed over as a manifest.
    QObject::connect(transfer, &UpdateTransfer::finished, transfer, [transfer, body, done = std::move(done)] {
        transfer->deleteLater();
        if (transfer->error()) {
            done(std::unexpected(*transfer->error()));
        } else {
            done(std::move(*body));
        }
    });
}

} // namespace stelvane::UpdateNetwork
