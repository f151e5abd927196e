/*
 * Times the fade-in of the celebrations and of a highlight with a short ring glow. No current
 * opacity is stored: each transition holds its start, length and end values, and look() works out
 * the values for the moment it is asked. start() sets the transitions up once; after that each
 * frame emits lookChanged and schedules the next, until nothing is left to move.
 */
#include "app/screens/monitoring/SessionSummaryReveal.h"

#include "app/ui_kit/KitAnimation.h"
#include "shared/ReduceMotion.h"

#include <algorithm>
#include <array>

namespace stelvane {

namespace {

using namespace std::chrono_literals;

constexpr auto celebrationsDelay = 200ms;
constexpr auto celebrationsFade = 400ms;
constexpr auto highlightFade = 300ms;
constexpr auto glowHold = 300ms;
constexpr auto glowFade = 300ms;
constexpr std::chrono::nanoseconds frameInterval = 1'000'000'000ns / 60;

} // namespace

// With 0 to 1 starting at 200 ms and lasting 400 ms, 100 ms gives 0, 400 ms gives the curve's
// value at 0.5, and 600 ms gives 1. A duration of zero is caught before the division.
qreal TimedTransition::valueAt(std::chrono::nanoseconds now) const
{
    if (now < start) {
        return from;
    }
    if (duration <= std::chrono::nanoseconds::zero() || now >= end()) {
        return to;
    }
    const double progress = std::chrono::duration<double>(now - start) / std::chrono::duration<double>(duration);
    return from + (to - from) * curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

SessionSummaryReveal::SessionSummaryReveal(
    Scheduler& scheduler, const ReduceMotion& reduceMotion, Steps steps, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_reduceMotion(reduceMotion)
    , m_steps(std::move(steps))
{
    connect(&reduceMotion, &ReduceMotion::changed, this, &SessionSummaryReveal::lookChanged);
}

SessionSummaryReveal::~SessionSummaryReveal()
{
    // Both pending callbacks use this object, so they are cancelled before it goes.
    m_glowWait.cancel();
    m_nextFrame.cancel();
}

void SessionSummaryReveal::start()
{
    // A second call would load the steps again and restart the fades.
    if (m_started) {
        return;
    }
    m_started = true;
    const bool reduced = m_reduceMotion.isOn();

    if (m_steps.loadCelebrations) {
        m_celebrations = m_steps.loadCelebrations();
    }
    if (!m_celebrations.isEmpty()) {
        m_celebrationsVisible = true;
        m_celebrationsShown = reduced ? TimedTransition::still(1)
                                      : TimedTransition{.from = 0,
                                            .to = 1,
                                            .start = now() + celebrationsDelay,
                                            .duration = celebrationsFade,
                                            .curve = easeOutCurve()};
        // Receivers run before the comparison does; unless motion is reduced, the opacity is still
        // 0 for the 200 ms delay.
        Q_EMIT celebrationsLoaded();
    }

    // The comparison does not wait for the celebrations to settle.
    if (m_steps.compare) {
        m_highlight = m_steps.compare();
    }
    if (m_highlight) {
        m_highlightVisible = true;
        if (reduced) {
            m_highlightShown = TimedTransition::still(1);
        } else {
            m_ringGlow = true;
            m_highlightShown
                = {.from = 0, .to = 1, .start = now(), .duration = highlightFade, .curve = easeInOutCurve()};
            m_glow = {
                .from = 0, .to = glowBrightness, .start = now(), .duration = highlightFade, .curve = easeInOutCurve()};
            // The wait counts from the start of the rise, not from its end. Both last 300 ms, so
            // the glow turns back as it reaches its peak and is gone after about 600 ms.
            m_glowWait = m_scheduler.schedule(glowHold, this, [this] { endGlow(); });
        }
        Q_EMIT highlightFound();
    }
    Q_EMIT lookChanged();
    scheduleFrame();
}

SessionSummaryRevealLook SessionSummaryReveal::look() const
{
    // Read on each call, so turning the setting on during a fade jumps straight to the final look.
    if (m_reduceMotion.isOn()) {
        return {.celebrationsOpacity = m_celebrationsVisible ? 1.0 : 0.0,
            .celebrationsOffset = 0,
            .highlightOpacity = m_highlightVisible ? 1.0 : 0.0,
            .ringBrightness = 0};
    }
    const std::chrono::nanoseconds t = now();
    const qreal celebrations = m_celebrationsShown.valueAt(t);
    // The offset follows the opacity: at 0.25, three quarters of the rise remain.
    return {.celebrationsOpacity = celebrations,
        .celebrationsOffset = celebrationsRise * (1 - celebrations),
        .highlightOpacity = m_highlightShown.valueAt(t),
        .ringBrightness = m_glow.valueAt(t)};
}

bool SessionSummaryReveal::isMoving() const
{
    const std::chrono::nanoseconds t = now();
    return m_glowWait.isPending() || m_celebrationsShown.end() > t || m_highlightShown.end() > t || m_glow.end() > t;
}

void SessionSummaryReveal::endGlow()
{
    m_ringGlow = false;
    // Fading from the present value avoids a jump if the wait ends before the peak.
    m_glow = {.from = m_glow.valueAt(now()), .to = 0, .start = now(), .duration = glowFade, .curve = easeInOutCurve()};
    Q_EMIT lookChanged();
    scheduleFrame();
}

void SessionSummaryReveal::scheduleFrame()
{
    // One pending frame serves all transitions; a second would double the rate.
    if (m_nextFrame.isPending()) {
        return;
    }
    // The next frame falls a frame on while something moves, never past a transition's end, and
    // on the start of one still waiting to begin.
    const std::chrono::nanoseconds t = now();
    std::optional<std::chrono::nanoseconds> next;
    for (const TimedTransition* transition : std::array{&m_celebrationsShown, &m_highlightShown, &m_glow}) {
        if (transition->end() <= t) {
            continue;
        }
        // At 590 ms a fade ending at 600 ms gets its frame at 600, not at about 607, so its final
        // value is shown on time.
        const std::chrono::nanoseconds moment
            = transition->start > t ? transition->start : std::min(t + frameInterval, transition->end());
        next = next ? std::min(*next, moment) : moment;
    }
    if (next) {
        m_nextFrame = m_scheduler.schedule(*next - t, this, [this] { frame(); });
    }
}

void SessionSummaryReveal::frame()
{
    Q_EMIT lookChanged();
    scheduleFrame();
}

} // namespace stelvane
