#pragma once

#include "app/model/Celebration.h"
#include "app/model/PostureSession.h"
#include "app/ui_kit/ContentUnavailableView.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace stelvane {

class AppContainer;

// The session summary window's content. It follows the container's last finished session:
// with one it shows the session's summary over the container's history, scheduler and kit;
// with none (nothing finished since launch, or the session deleted since) the empty state at
// 420 × 220. Main thread only; the container must outlive it.
class SessionSummaryScene : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize emptyStateSize{420, 220};
    static ContentUnavailableContent emptyStateContent();

    struct Actions {
        // Selects the session in History and brings the main window to it.
        std::function<void(const QUuid&)> showSessionInHistory = {};
    };

    SessionSummaryScene(const AppContainer& container, Actions actions, QWidget* parent = nullptr);

    // The session on screen; none while the empty state shows.
    std::optional<QUuid> shownSession() const { return m_shown; }

    // Shows the session in History, then closes the window.
    void viewInHistory();
    // Closes the window.
    void done();
    // What `session` earned against the history without it (the progress model's reckoning).
    QList<Celebration> celebrations(const PostureSession& session) const;

private:
    void refresh();
    QWidget* makeSummary(const PostureSession& session);

    const AppContainer& m_container;
    Actions m_actions;
    std::optional<QUuid> m_shown;
    bool m_built = false;
    QPointer<QWidget> m_content;
};

} // namespace stelvane
