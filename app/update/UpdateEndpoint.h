#pragma once

#include <QString>

namespace stelvane {

// Where the update server answers: a host name in lower case and a port. The built-in
// endpoint is the build's update host on port 443; tests pass their loopback server's.
struct UpdateEndpoint {
    QString host;
    int port = 443;

    // The build setting STELVANE_UPDATE_HOST on port 443.
    static UpdateEndpoint builtIn();

    friend bool operator==(const UpdateEndpoint&, const UpdateEndpoint&) = default;
};

} // namespace stelvane
