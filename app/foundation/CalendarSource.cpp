/*
 * Builds the replacement calendar and passes it on in two signals, first to the registered holders
 * and then to listeners that may already rely on them.
 */
#include "app/foundation/CalendarSource.h"

namespace stelvane {

CalendarSource::CalendarSource(Calendar initial, Builder builder, QObject* parent)
    : QObject(parent)
    , m_current(std::move(initial))
    , m_builder(std::move(builder))
{
}

void CalendarSource::addHolder(QObject* context, Holder holder)
{
    Q_ASSERT(context != nullptr);
    connect(this, &CalendarSource::handOut, context, std::move(holder));
}

bool CalendarSource::reload()
{
    if (!m_builder) {
        return false;
    }
    m_current = m_builder();
    // `m_current` is set first, so a holder that asks `current()` gets the same calendar it is
    // handed.
    Q_EMIT handOut(m_current);
    Q_EMIT calendarChanged(m_current);
    return true;
}

} // namespace stelvane
