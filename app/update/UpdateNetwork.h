#pragma once

#include "app/update/UpdateEndpoint.h"
#include "app/update/UpdateNetworkError.h"
#include "app/update/UpdateSession.h"

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>

#include <chrono>
#include <expected>
#include <functional>

// The self-update's only networking: the settings of its two sessions and the manifest fetch.
// Nothing here parses the manifest or logs; the update checker does both.
namespace stelvane::UpdateNetwork {

// The manifest is small; its body never grows past this in memory.
inline constexpr qint64 manifestSizeLimit = 65'536;
inline constexpr std::chrono::seconds idleTimeout{30};
inline constexpr std::chrono::seconds manifestDeadline{30};
inline constexpr std::chrono::seconds downloadDeadline{600};

// The system's trusted authorities, read by each transfer as it starts.
std::optional<QSslConfiguration> systemTls();

// The manifest session: 30 s idle, 30 s in all. The download session: 30 s idle, 600 s in all.
UpdateSessionOptions manifestSessionOptions(
    const std::optional<QSslConfiguration>& tls, const UpdateEndpoint& endpoint);
UpdateSessionOptions downloadSessionOptions(
    const std::optional<QSslConfiguration>& tls, const UpdateEndpoint& endpoint);

using ManifestBytes = std::expected<QByteArray, UpdateNetworkError>;

// GETs the manifest URL of the session's endpoint and answers once on the session's thread
// with the body (possibly empty): badURL when the URL cannot be formed; badServerResponse for
// a status other than 200 or a declared length over the limit, before any body is read;
// InstallFailure::tooLarge when the body grows past the limit; else the transport error. No
// answer comes once context is destroyed, and the request is then aborted.
void fetchManifest(UpdateSession& session, QObject* context, std::function<void(ManifestBytes)> done);

} // namespace stelvane::UpdateNetwork
