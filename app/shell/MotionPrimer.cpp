/*
 * Pairs each successful motion start with exactly one stop, made by the scheduled task or by the
 * destructor.
 */
#include "app/shell/MotionPrimer.h"

#include "app/services/MotionProviding.h"

namespace stelvane {

MotionPrimer::MotionPrimer(MotionProviding& motion, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_motion(motion)
    , m_scheduler(scheduler)
{
}

MotionPrimer::~MotionPrimer()
{
    for (TaskHandle& stop : m_pendingStops) {
        // A task that has run already stopped its claim; stopping again would release one too
        // many.
        if (stop.isPending()) {
            stop.cancel();
            m_motion.stop();
        }
    }
}

void MotionPrimer::prime()
{
    if (!m_motion.start()) {
        return;
    }
    // Finished handles are dropped so the list stays short.
    m_pendingStops.removeIf([](const TaskHandle& stop) { return !stop.isPending(); });
    m_pendingStops.append(m_scheduler.schedule(holdTime, this, [this] { m_motion.stop(); }));
}

} // namespace stelvane
