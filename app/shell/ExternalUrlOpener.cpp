/*
 * Checks an address before it reaches the callback given at construction; a refused address, an
 * empty callback and a failed hand-over all log a warning and return false.
 */
#include "app/shell/ExternalUrlOpener.h"

#include "app/foundation/Logging.h"

#include <utility>

namespace stelvane {

ExternalUrlOpener::ExternalUrlOpener(Open open)
    : m_open(std::move(open))
{
}

bool ExternalUrlOpener::isAllowed(const QUrl& url)
{
    return url.isValid() && !url.isRelative() && url.scheme() == u"https" && !url.host().isEmpty();
}

bool ExternalUrlOpener::open(const QUrl& url) const
{
    if (!isAllowed(url)) {
        // The scheme alone: the rest of an address may carry anything.
        qCWarning(lcApp).noquote()
            << QStringLiteral("Refusing to open an address with the scheme \"%1\"").arg(url.scheme().left(32));
        return false;
    }
    // Calling an empty std::function would throw, so it is tested first.
    if (!m_open || !m_open(url)) {
        qCWarning(lcApp).noquote() << QStringLiteral("The desktop did not open %1").arg(url.host());
        return false;
    }
    return true;
}

} // namespace stelvane
