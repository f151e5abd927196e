#pragma once

#include "app/foundation/Scheduler.h"

#include <map>
#include <utility>

namespace stelvane {

// Virtual time for tests: nothing happens until the test advances the clocks. Advancing
// moves the continuous clock and the wall clock together and runs every call that falls due,
// in due order (ties in scheduling order), each at its own due time.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(Date start = Date{0.0});

    Date now() const override;
    std::chrono::nanoseconds continuousNow() const override;
    TaskHandle schedule(std::chrono::nanoseconds delay, QObject* context, std::function<void()> callback) override;

    void advance(std::chrono::nanoseconds by);
    void advanceSeconds(double seconds);
    // Runs the calls due now (zero-delay work) without moving the clocks.
    void runDue();
    // Moves the wall clock only, as a user or the network changing the system time does.
    void setWallClock(Date now);
    std::size_t pendingCount() const;

private:
    std::chrono::nanoseconds m_continuous{0};
    Date m_wall;
    std::uint64_t m_sequence = 0;
    std::map<std::pair<std::chrono::nanoseconds, std::uint64_t>, std::shared_ptr<detail::ScheduledCall>> m_queue;
};

} // namespace stelvane
