/*
 * Turns a host and port into https addresses, answering with none rather than a malformed one.
 */
#include "app/update/UpdateEndpoint.h"

#ifndef STELVANE_UPDATE_HOST
#error "STELVANE_UPDATE_HOST is set by CMake"
#endif

namespace stelvane {

UpdateEndpoint UpdateEndpoint::builtIn()
{
    return UpdateEndpoint{QStringLiteral(STELVANE_UPDATE_HOST), 443};
}

std::optional<QUrl> UpdateEndpoint::url(const QString& path) const
{
    if (!hasHost()) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // In strict mode Qt leaves an invalid host empty, which the check below turns into no address.
    url.setHost(host, QUrl::StrictMode);
    if (port != 443) {
        url.setPort(port);
    }
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

} // namespace stelvane
