#pragma once

#include "app/foundation/Scheduler.h"
#include "app/model/Celebration.h"
#include "app/screen_models/SessionSummaryStats.h"

#include <QEasingCurve>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace stelvane {

class ReduceMotion;

// One animated value on the continuous clock: `from` until `start`, then eased to `to` over
// `duration`, `to` after.
struct TimedTransition {
    qreal from = 0;
    qreal to = 0;
    std::chrono::nanoseconds start{0};
    std::chrono::nanoseconds duration{0};
    QEasingCurve curve = QEasingCurve(QEasingCurve::Linear);

    // Holds `value` for good.
    static TimedTransition still(qreal value) { return {.from = value, .to = value}; }

    qreal valueAt(std::chrono::nanoseconds now) const;
    std::chrono::nanoseconds end() const { return start + duration; }
};

// How the summary's revealed parts look at a moment.
struct SessionSummaryRevealLook {
    qreal celebrationsOpacity = 0;
    qreal celebrationsOffset = 0; // points the banner sits below its place
    qreal highlightOpacity = 0;
    qreal ringBrightness = 0; // added to the ring's colours

    friend bool operator==(const SessionSummaryRevealLook&, const SessionSummaryRevealLook&) = default;
};

// The summary window's staged reveal, on the scheduler's continuous clock. `start` loads the
// celebrations, which fade in and rise 6 points into place from 0.2 s to 0.6 s, then compares
// the session with the history at once: a highlight fades in over 0.3 s while the ring
// brightens by 0.12, which eases off over 0.3 s after a 0.3 s wait. Under reduce motion every
// part shows at once and the ring never brightens. While anything moves it reports a new look
// about sixty times a second, and on each end. Destroying it cancels all that is to come.
class SessionSummaryReveal : public QObject {
    Q_OBJECT
public:
    static constexpr qreal glowBrightness = 0.12;
    static constexpr qreal celebrationsRise = 6;

    struct Steps {
        // What the session earned; runs once, first.
        std::function<QList<Celebration>()> loadCelebrations;
        // The session's highlight against the history; runs once, right after.
        std::function<std::optional<SessionHighlight>()> compare;
    };

    SessionSummaryReveal(
        Scheduler& scheduler, const ReduceMotion& reduceMotion, Steps steps, QObject* parent = nullptr);
    ~SessionSummaryReveal() override;

    // Runs the reveal; later calls do nothing.
    void start();
    bool hasStarted() const { return m_started; }

    const QList<Celebration>& celebrations() const { return m_celebrations; }
    const std::optional<SessionHighlight>& highlight() const { return m_highlight; }
    // The view's states: set at once, shown through the transitions.
    bool celebrationsVisible() const { return m_celebrationsVisible; }
    bool highlightVisible() const { return m_highlightVisible; }
    bool ringGlow() const { return m_ringGlow; }

    SessionSummaryRevealLook look() const;
    // True while a transition still runs or the glow waits to ease off.
    bool isMoving() const;

Q_SIGNALS:
    void celebrationsLoaded();
    void highlightFound();
    void lookChanged();

private:
    std::chrono::nanoseconds now() const { return m_scheduler.continuousNow(); }
    void endGlow();
    void scheduleFrame();
    void frame();

    Scheduler& m_scheduler;
    const ReduceMotion& m_reduceMotion;
    Steps m_steps;
    bool m_started = false;
    QList<Celebration> m_celebrations;
    std::optional<SessionHighlight> m_highlight;
    bool m_celebrationsVisible = false;
    bool m_highlightVisible = false;
    bool m_ringGlow = false;
    TimedTransition m_celebrationsShown = TimedTransition::still(0);
    TimedTransition m_highlightShown = TimedTransition::still(0);
    TimedTransition m_glow = TimedTransition::still(0);
    TaskHandle m_glowWait;
    TaskHandle m_nextFrame;
};

} // namespace stelvane
