/*
 * Queues window requests until an action is registered, then forwards them directly.
 */
#include "app/shell/OpenWindowProxy.h"

#include "app/shell/PlatformApp.h"

namespace stelvane {

OpenWindowProxy::OpenWindowProxy(PlatformApp& app)
    : m_app(app)
{
}

void OpenWindowProxy::open(WindowID id)
{
    if (m_action) {
        m_action(id);
        m_app.activate();
        return;
    }
    // Requests for main, calibration, main leave main, calibration.
    if (!m_pending.contains(id)) {
        m_pending.append(id);
    }
}

void OpenWindowProxy::registerAction(Action action)
{
    if (m_action || !action) {
        return;
    }
    // Stored before the queue is replayed, so a nested open() finds it and does not queue again.
    m_action = std::move(action);
    // The action may open further windows, which then go straight through.
    const QList<WindowID> waiting = std::exchange(m_pending, {});
    for (const WindowID id : waiting) {
        m_action(id);
    }
}

} // namespace stelvane
