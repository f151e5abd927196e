/*
 * Sends both public calls through set(), which emits changed() only when assignIfChanged() reports
 * a new value.
 */
#include "app/screens/monitoring/BreakAcknowledgement.h"

#include "app/foundation/Observable.h"

namespace stelvane {

void BreakAcknowledgement::acknowledge(Date at)
{
    set(at);
}

void BreakAcknowledgement::clear()
{
    set(std::nullopt);
}

void BreakAcknowledgement::set(std::optional<Date> at)
{
    if (assignIfChanged(m_acknowledgedAt, at)) {
        Q_EMIT changed();
    }
}

} // namespace stelvane
