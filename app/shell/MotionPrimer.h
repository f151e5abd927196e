#pragma once

#include "app/foundation/Scheduler.h"

#include <QList>
#include <QObject>

namespace stelvane {

class MotionProviding;

// Motion warmed up while the user reads about it: a successful start is released 3 s later on
// the scheduler, whatever became of the window that asked, so the claim never outlives its
// purpose nor leaks. A refused start does nothing more. Claims still held when the primer goes
// are released then. Main thread only; `motion` and `scheduler` must outlive it.
class MotionPrimer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds holdTime{3};

    MotionPrimer(MotionProviding& motion, Scheduler& scheduler, QObject* parent = nullptr);
    ~MotionPrimer() override;

    void prime();

private:
    MotionProviding& m_motion;
    Scheduler& m_scheduler;
    QList<TaskHandle> m_pendingStops;
};

} // namespace stelvane
