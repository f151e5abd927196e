#pragma once

#include "app/shell/WindowID.h"

#include <QList>

#include <functional>

namespace stelvane {

class PlatformApp;

// Opens windows by identifier for code outside the windows (the delegate, the container's
// callbacks, the commands). Until the window host registers its action, requests wait in
// arrival order, each identifier once; registering opens them without activating. After that
// every request opens at once and activates the app, even for a window already open. One
// instance per process, handed to its users. Main thread only.
class OpenWindowProxy {
public:
    // Shows the window of an identifier (making it when needed).
    using Action = std::function<void(WindowID)>;

    // `app` is not owned and must outlive the proxy.
    explicit OpenWindowProxy(PlatformApp& app);

    OpenWindowProxy(const OpenWindowProxy&) = delete;
    OpenWindowProxy& operator=(const OpenWindowProxy&) = delete;

    void open(WindowID id);
    // The first registration wins; later ones and empty actions are ignored.
    void registerAction(Action action);

    bool hasAction() const { return static_cast<bool>(m_action); }
    const QList<WindowID>& pending() const { return m_pending; }

private:
    PlatformApp& m_app;
    Action m_action;
    QList<WindowID> m_pending;
};

} // namespace stelvane
