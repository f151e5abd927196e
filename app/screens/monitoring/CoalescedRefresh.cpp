/*
 * Folds repeated queue() calls into one posted refresh, using flags for a call already posted, a
 * suspension and a change noted during it.
 */
#include "app/screens/monitoring/CoalescedRefresh.h"

namespace stelvane {

CoalescedRefresh::CoalescedRefresh(std::function<void()> refresh, QObject* parent)
    : QObject(parent)
    , m_refresh(std::move(refresh))
{
}

void CoalescedRefresh::queue()
{
    if (m_suspended) {
        m_stale = true;
        return;
    }
    if (m_queued) {
        return;
    }
    m_queued = true;
    // Posted to this object, so it is dropped with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh runs, so that a change made during the refresh can post
            // the next one.
            m_queued = false;
            if (!m_suspended) {
                m_refresh();
            }
        },
        Qt::QueuedConnection);
}

void CoalescedRefresh::setSuspended(bool suspended)
{
    if (m_suspended == suspended) {
        return;
    }
    m_suspended = suspended;
    if (!suspended && m_stale) {
        m_stale = false;
        queue();
    }
}

} // namespace stelvane
