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
    // A coarse timer when the slack covers its 5 % of the delay.
    TaskHandle scheduleWithSlack(std::chrono::nanoseconds delay, std::chrono::nanoseconds slack, QObject* context,
        std::function<void()> callback) override;

    // The longest single QTimer interval used; longer delays are re-armed in steps.
    static constexpr std::chrono::milliseconds maximumTimerStep{std::chrono::hours(24)};

private:
    TaskHandle start(
        std::chrono::nanoseconds delay, Qt::TimerType type, QObject* context, std::function<void()> callback);

    QElapsedTimer m_elapsed;
};

} // namespace stelvane
