#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace stelvane {

// Where the update server answers: a host name in lower case and a port. The built-in
// endpoint is the build's update host on port 443; tests pass their loopback server's. A build
// may name no host: then nothing asks a server for updates and no web page of ours is offered.
struct UpdateEndpoint {
    QString host;
    int port = 443;

    // The build setting STELVANE_UPDATE_HOST on port 443; an empty host when the build names none.
    static UpdateEndpoint builtIn();

    // False for a build without a web host.
    bool hasHost() const { return !host.isEmpty(); }

    // "https://" on this endpoint with `path` (the port only when it is not 443); none without a
    // host, or when the host does not form an address.
    std::optional<QUrl> url(const QString& path) const;

    friend bool operator==(const UpdateEndpoint&, const UpdateEndpoint&) = default;
};

} // namespace stelvane
