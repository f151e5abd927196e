#pragma once

#include "app/foundation/Scheduler.h"

#include <QElapsedTimer>

namespace stelvane {

// The real clocks and precise Qt timers; callbacks run on the thread of the scheduler.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();

    Date now() const override;
    std::chrono::nanoseconds continuousNow() const override;
    TaskHandle schedule(std::chrono::nanoseconds delay, QObject* context, std::function<void()> callback) override;

private:
    QElapsedTimer m_elapsed;
};

} // namespace stelvane
