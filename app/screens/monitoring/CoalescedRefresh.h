#pragma once

#include <QObject>

#include <functional>

namespace stelvane {

// Runs `refresh` once on the next turn of the event loop after any number of changes of what a
// screen follows, so a burst of samples costs one refresh. The queued call goes with its owner
// when the owner is deleted first. While suspended (a hidden panel) a change costs only a
// note, and the refresh runs when it resumes.
class CoalescedRefresh final : public QObject {
    Q_OBJECT
public:
    CoalescedRefresh(std::function<void()> refresh, QObject* parent);

    // Queues a refresh at each of the sender's signals, while both live.
    template <class Sender, class... Signals>
    void follow(const Sender& sender, Signals... signals)
    {
        (connect(&sender, signals, this, &CoalescedRefresh::queue), ...);
    }

    bool isQueued() const { return m_queued; }
    void queue();

    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended);

private:
    std::function<void()> m_refresh;
    bool m_queued = false;
    bool m_suspended = false;
    // A change arrived while suspended.
    bool m_stale = false;
};

} // namespace stelvane
