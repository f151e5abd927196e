#pragma once

#include <QUrl>

#include <functional>

namespace stelvane {

// The one way the app hands an address to the desktop (the help page, an update's download
// page). Only absolute https addresses with a host go out; anything else (http, file, other
// schemes, relative or malformed addresses) is refused with a log line, so an address read from
// outside input can never start a program or open a local file.
class ExternalUrlOpener {
public:
    // Hands the address to the desktop; false when it refused.
    using Open = std::function<bool(const QUrl&)>;

    explicit ExternalUrlOpener(Open open);

    // True when the address went to the desktop and it took it.
    bool open(const QUrl& url) const;

    static bool isAllowed(const QUrl& url);

private:
    Open m_open;
};

} // namespace stelvane
