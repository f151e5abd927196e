#include "app/foundation/Date.h"

#include <cmath>

namespace stelvane {

Date Date::fromDateTime(const QDateTime& dateTime)
{
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toDateTime() const
{
    const double ms = std::round(unixSeconds() * 1000.0);
    // QDateTime covers roughly +/- 292 million years; stay well inside the int64 range.
    if (!std::isfinite(ms) || std::fabs(ms) > 8.0e18) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
}

} // namespace stelvane
