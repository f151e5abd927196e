#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/RawEnum.h"
#include "app/foundation/Scheduler.h"

#include <QObject>

#include <functional>
#include <optional>

namespace stelvane {

class SessionControlling;

// A user pause of the running session that ends by itself. While it lasts, auto-start is
// blocked and snoozedUntil tells when it ends; at that time (or at an early resume) the
// session resumes through resumeMonitoring. The wait wakes at least once a minute and reads
// the wall clock again, so a changed clock or a sleeping machine delays the end by at most
// 60 s. Main thread only; the session and the scheduler must outlive it.
class SnoozeController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<stelvane::Date> snoozedUntil READ snoozedUntil NOTIFY snoozedUntilChanged)

public:
    enum class Duration {
        fifteenMinutes,
        oneHour,
        untilTomorrow,
    };

    // Longest sleep of the wait, seconds.
    static constexpr double maximumWait = 60.0;
    // Shortest snooze until tomorrow, seconds.
    static constexpr double shortestUntilTomorrow = 60.0;

    // Days are those of `calendar`, the user's.
    SnoozeController(SessionControlling& session, Scheduler& scheduler, Calendar calendar, QObject* parent = nullptr);

    // Seconds from `now` to the end of a snooze of `duration`: to the start of the next
    // calendar day for untilTomorrow, at least 60 s.
    static double length(Duration duration, Date now, const Calendar& calendar);

    // Starts a snooze, or replaces the running one, when a session is monitoring.
    void snooze(Duration duration, Date now);
    // Ends the snooze now; with none set it only drops a leftover wait.
    void resume();

    std::optional<Date> snoozedUntil() const { return m_snoozedUntil; }
    // A snooze is set and the session is still monitoring.
    bool isSnoozed() const;
    bool isWaiting() const { return m_task.isPending(); }

    // What ends the pause; without one the session resumes as a user pause.
    void setResumeMonitoring(std::function<void()> action) { m_resumeMonitoring = std::move(action); }
    // The shell's reset when a new session starts: the snooze is dropped without resuming.
    void clearWithoutResuming();
    const Calendar& calendar() const { return m_calendar; }
    void setCalendar(const Calendar& calendar) { m_calendar = calendar; }

Q_SIGNALS:
    void snoozedUntilChanged();

private:
    void setSnoozedUntil(std::optional<Date> until);
    void waitStep();

    SessionControlling& m_session;
    Scheduler& m_scheduler;
    Calendar m_calendar;
    std::optional<Date> m_snoozedUntil;
    std::function<void()> m_resumeMonitoring;
    TaskHandle m_task;
};

template <>
struct EnumCases<SnoozeController::Duration> {
    static constexpr std::array values{
        std::pair{SnoozeController::Duration::fifteenMinutes, u"fifteenMinutes"},
        std::pair{SnoozeController::Duration::oneHour, u"oneHour"},
        std::pair{SnoozeController::Duration::untilTomorrow, u"untilTomorrow"},
    };
};

} // namespace stelvane
